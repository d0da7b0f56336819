#pragma once
// The platform's error report: the program ends with an error number and its text, the way
// the PC's runtime reports a failed file load or an illegal argument.

#include <stdexcept>
#include <string>

namespace estirpe::platform {

inline constexpr int kSyntaxError = 2;
inline constexpr int kOutOfData = 4;
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

const char* ErrorText(int number);

class PlatformError : public std::runtime_error {
 public:
  // `subject` names what failed (a file name, an operation); `detail` adds what the host said.
  PlatformError(int number, std::string subject, const std::string& detail = {});

  int Number() const { return number_; }
  const std::string& Subject() const { return subject_; }

 private:
  int number_;
  std::string subject_;
};

}  // namespace estirpe::platform
