#pragma once
// The files the program writes for the user. Every write, flush and close is checked, and a
// failure is an OutputError naming the file and the system's reason. A file is written under
// a new name beside the one asked for and renamed onto it once it is whole, so a failure
// never leaves half a file (or a damaged old one) under the asked name. A file that must be
// readable while it grows (a recording) can be written in place instead. Devices and pipes
// (/dev/stdout, a FIFO) are always written in place: there is nothing to rename.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace estirpe::host::files {

class OutputError : public std::runtime_error {
 public:
  // "cannot write PATH: REASON", the reason being the system's text for `error`.
  OutputError(const std::filesystem::path& path, int error);
  // A message already written, such as one that adds where the write was asked for.
  explicit OutputError(const std::string& message) : std::runtime_error(message) {}
};

class OutputFile {
 public:
  enum class Placement {
    kWhenDone,  // under a new name, renamed onto the asked one by Finish()
    kInPlace,   // straight into the asked name
  };
  enum class Start {
    kEmpty,
    kAfterOldContents,  // what the file holds already is kept and written after
  };

  // Opens the file for writing; throws OutputError when it cannot.
  explicit OutputFile(std::filesystem::path path, Placement placement = Placement::kWhenDone,
                      Start start = Start::kEmpty);
  // Unfinished: a file under a new name is removed; one written in place keeps what it has.
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  void Write(std::string_view bytes);
  // Writes what is buffered, makes it durable, closes the file and puts it in place.
  void Finish();

  // Throws OutputError unless `path` could be written now (its folder exists and takes a new
  // file, or it is a device or pipe open for writing); writes and leaves nothing.
  static void Check(const std::filesystem::path& path);

 private:
  void Flush();
  void Fail(int error);
  void Discard() noexcept;

  std::filesystem::path path_;    // as asked, for messages
  std::filesystem::path target_;  // where the file ends up: the asked name through its links
  std::filesystem::path temp_;    // the new name it is written under; empty when in place
  int fd_ = -1;
  std::string buffer_;
};

// Writes `bytes` as the whole file at `path` (kAfterOldContents: after what it holds).
void WriteFile(const std::filesystem::path& path, std::string_view bytes,
               OutputFile::Start start = OutputFile::Start::kEmpty);

}  // namespace estirpe::host::files
