#pragma once
// The files the program writes for the user. Every write, flush and close is checked, and a
// failure is an OutputError naming the file and the system's reason. A file is written apart
// from the one asked for (with no name at all where the system allows it, else under a short
// new name beside it), made durable, and only then put in its place whole, so a failure never
// leaves half a file (or a damaged old one) under the asked name, and no temporary file stays
// behind. A file that must be readable while it grows (a recording) can be written in place
// instead. A name only ever replaces a regular file, or takes a free name: never a link, a
// device or a stream. Devices and pipes (/dev/null, a FIFO) are written as they are; a name of
// the program's own streams (/dev/stdout, /dev/fd/2) writes into that stream, and is an error
// when the stream is closed. A file that is whole but cannot take its name at the end (another
// program holds the old one open) is kept beside it as NAME.kept-N.EXT, and the error says so.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/files/SystemFiles.h"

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
  // How many bytes have been written so far.
  std::uint64_t Size() const { return size_; }
  // Whether what was written can be written over (WriteAt): a new file, not one written in
  // place, a device, a pipe or a stream.
  bool Rewritable() const { return !inPlace_; }
  // Writes `bytes` over what was written at `offset`, which must lie wholly within Size(): for
  // formats whose header is filled in at the end.
  void WriteAt(std::uint64_t offset, std::string_view bytes);
  // Writes what is buffered into the file now (for a file written in place, to be read as it
  // grows).
  void Push() { Flush(); }
  // Whether it may still be written: not finished, and no write failed.
  bool Open() const { return file_.file.Open(); }
  // Writes what is buffered, makes it durable, closes the file and puts it in place.
  void Finish();
  // As Finish, but only onto a free name: false, and the file dropped, when something stands
  // at the name by then (another program made it meanwhile).
  bool FinishIfFree();

  // Throws OutputError unless `path` could be written now (its folder exists and takes a new
  // file, a file there may be replaced, or it is a device, pipe or stream open for writing);
  // writes and leaves nothing.
  static void Check(const std::filesystem::path& path);

 private:
  bool Finish(bool replace);
  void Flush();
  [[noreturn]] void Fail(int error);
  [[noreturn]] void KeepAside(int error);
  void CopyOldContents();

  std::filesystem::path path_;    // as asked, for messages
  std::filesystem::path target_;  // where the file ends up: the asked name through its links
  system::Temporary file_;        // what is written: the new file, or the asked one in place
  bool inPlace_ = false;
  std::string buffer_;
  std::uint64_t size_ = 0;
};

// Writes `bytes` as the whole file at `path` (kAfterOldContents: after what it holds).
void WriteFile(const std::filesystem::path& path, std::string_view bytes,
               OutputFile::Start start = OutputFile::Start::kEmpty);
// Makes the file at `path` holding `bytes`, whole, unless something is there: false when it is.
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace estirpe::host::files
