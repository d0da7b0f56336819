#include "platform/PlatformError.h"

namespace estirpe::platform {

const char* ErrorText(int number) {
  switch (number) {
    case kSyntaxError:
      return "Syntax error";
    case kOutOfData:
      return "Out of DATA";
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

namespace {
std::string Report(int number, const std::string& subject, const std::string& detail) {
  std::string text = subject + ": error " + std::to_string(number) + " (" + ErrorText(number) + ")";
  if (!detail.empty()) text += ": " + detail;
  return text;
}
}  // namespace

PlatformError::PlatformError(int number, std::string subject, const std::string& detail)
    : std::runtime_error(Report(number, subject, detail)),
      number_(number),
      subject_(std::move(subject)) {}

}  // namespace estirpe::platform
