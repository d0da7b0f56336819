#include "platform/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/PlatformError.h"

namespace estirpe::platform {

namespace {

std::string Upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

// The file part of a DOS name: ".\" prefixes name the current directory; any other directory
// in the name is outside the data directory and so does not exist for the program.
std::string FileNameOf(std::string_view dosName) {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '/', '\\');
  while (name.rfind(".\\", 0) == 0) name.erase(0, 2);
  if (name.empty() || name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
      name == "." || name == "..") {
    throw PlatformError(kPathNotFound, std::string(dosName));
  }
  return name;
}

}  // namespace

std::filesystem::path DataFiles::Resolve(std::string_view dosName) const {
  const std::string exact = FileNameOf(dosName);
  const std::string wanted = Upper(exact);
  std::error_code error;
  if (!std::filesystem::is_directory(directory_, error)) {
    throw PlatformError(kPathNotFound, std::string(dosName),
                        "no data directory " + directory_.string());
  }
  std::vector<std::string> matches;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
    std::string name = entry.path().filename().string();
    if (name == exact) return entry.path();
    if (Upper(name) == wanted) matches.push_back(std::move(name));
  }
  if (error) {
    throw PlatformError(kPathFileAccessError, std::string(dosName), error.message());
  }
  if (matches.empty()) {
    throw PlatformError(kFileNotFound, std::string(dosName), "not in " + directory_.string());
  }
  // Directory order differs from one disk to another: the same one is read every time.
  std::sort(matches.begin(), matches.end());
  if (matches.size() > 1) {
    std::string names;
    for (const std::string& name : matches) names += (names.empty() ? "" : ", ") + name;
    *notices_ << "estirpe: " << dosName << ": " << matches.size() << " files match in "
              << directory_.string() << " (" << names << "); reading " << matches.front() << '\n';
  }
  return directory_ / matches.front();
}

namespace {

// What a file is when it is not a regular one, for the report.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is not a regular file";
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error (errno says).
ssize_t ReadFully(int fd, std::uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, into + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// A data file opened for reading, and what a report about it says.
struct OpenedFile {
  FileDescriptor fd;
  std::string subject;  // the DOS name
  std::string read;     // the file read, when its name is not the one the program asks for

  [[noreturn]] void Fail(int number, const std::string& why) const {
    throw PlatformError(number, subject, why + read);
  }
};

OpenedFile OpenRegular(const std::filesystem::path& path, std::string_view dosName) {
  const std::string subject(dosName);
  const std::string read = path.filename() == FileNameOf(dosName)
                               ? std::string{}
                               : " (reading " + path.filename().string() + ")";
  // A pipe or a device would wait for ever or be changed by being read: it is refused before
  // it is opened, and again once open, in case it took the file's place meanwhile.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw PlatformError(kPathFileAccessError, subject, KindOf(info.st_mode) + read);
  }
  OpenedFile file{FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), subject,
                  read};
  if (file.fd.Get() < 0) {
    file.Fail(errno == ENOENT ? kFileNotFound : kPathFileAccessError, std::strerror(errno));
  }
  if (::fstat(file.fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    file.Fail(kPathFileAccessError, KindOf(info.st_mode));
  }
  return file;
}

}  // namespace

ImageFile DataFiles::ReadImageFile(std::string_view dosName) const {
  const OpenedFile file = OpenRegular(Resolve(dosName), dosName);
  std::array<std::uint8_t, 7> header{};
  const ssize_t got = ReadFully(file.fd.Get(), header.data(), header.size());
  if (got < 0) file.Fail(kPathFileAccessError, std::strerror(errno));
  if (got < 1 || header[0] != 0xFD) file.Fail(kBadFileMode, "no image header");
  // A header cut short reads as zeros: the runtime would load nothing more from such a file.
  ImageFile image;
  image.segment = static_cast<std::uint16_t>(header[1] | header[2] << 8);
  image.offset = static_cast<std::uint16_t>(header[3] | header[4] << 8);
  image.length = static_cast<std::uint16_t>(header[5] | header[6] << 8);
  if (got < static_cast<ssize_t>(header.size())) image.length = 0;
  image.data.resize(image.length);
  const ssize_t data = ReadFully(file.fd.Get(), image.data.data(), image.length);
  if (data < 0) file.Fail(kPathFileAccessError, std::strerror(errno));
  image.data.resize(static_cast<std::size_t>(data));
  return image;
}

std::vector<std::uint8_t> DataFiles::ReadBytes(std::string_view dosName) const {
  const OpenedFile file = OpenRegular(Resolve(dosName), dosName);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 16384> block{};
  for (;;) {
    const ssize_t got = ReadFully(file.fd.Get(), block.data(), block.size());
    if (got < 0) file.Fail(kPathFileAccessError, std::strerror(errno));
    bytes.insert(bytes.end(), block.begin(), block.begin() + got);
    if (static_cast<std::size_t>(got) < block.size()) return bytes;
  }
}

}  // namespace estirpe::platform
