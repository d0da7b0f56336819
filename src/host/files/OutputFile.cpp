#include "host/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "host/files/Printable.h"

namespace estirpe::host::files {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

// The asked name through its symbolic links, so that writing replaces the file a link points
// at and not the link. A link to nowhere is replaced itself.
std::filesystem::path Target(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved;
}

}  // namespace

OutputError::OutputError(const std::filesystem::path& path, int error)
    : std::runtime_error("cannot write " + Printable(path.string()) + ": " +
                         std::generic_category().message(error)) {}

OutputFile::OutputFile(std::filesystem::path path, Placement placement, Start start)
    : path_(std::move(path)), target_(Target(path_)) {
  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) Fail(EISDIR);
  // A device or a pipe is written as it is: there is no file to put in its place.
  if (exists && !S_ISREG(info.st_mode)) placement = Placement::kInPlace;
  if (placement == Placement::kInPlace) {
    const int mode = start == Start::kAfterOldContents ? O_APPEND : O_TRUNC;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
    if (fd_ < 0) Fail(errno);
    return;
  }
  // A file its owner made read-only stays as it is, as it would if written in place.
  if (exists && ::access(target_.c_str(), W_OK) != 0) Fail(errno);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = target_;
    std::string name = ".";
    name += target_.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(attempt);
    name += ".part";
    temp_.replace_filename(name);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
      const int error = errno;
      temp_.clear();
      Fail(error);
    }
  }
  // The new file keeps the permissions of the one it replaces; at worst it has the usual ones.
  if (exists) static_cast<void>(::fchmod(fd_, info.st_mode & 07777));
  if (start == Start::kAfterOldContents && exists) {
    const int old = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (old < 0) Fail(errno);
    std::array<char, 16384> block{};
    for (;;) {
      const ssize_t got = ::read(old, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        const int error = got < 0 ? errno : 0;
        ::close(old);
        if (error != 0) Fail(error);
        break;
      }
      Write(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
  }
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)) {}

OutputFile::~OutputFile() {
  Discard();
}

void OutputFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void OutputFile::Fail(int error) {
  Discard();
  throw OutputError(path_, error);
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw std::logic_error("OutputFile written after it was finished");
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes) Flush();
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) Fail(wrote < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(wrote);
  }
  buffer_.clear();
}

void OutputFile::Finish() {
  if (fd_ < 0) throw std::logic_error("OutputFile finished twice");
  Flush();
  // On disk before it takes the asked name, so that even a crash leaves the old file or the
  // whole new one.
  if (!temp_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) Fail(errno);
  if (!temp_.empty()) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    temp_.clear();
  }
}

void OutputFile::Check(const std::filesystem::path& path) {
  const std::filesystem::path target = Target(path);
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    // Opening a pipe to try it would wait for its reader, or take its place.
    if (S_ISDIR(info.st_mode)) throw OutputError(path, EISDIR);
    if (::access(target.c_str(), W_OK) != 0) throw OutputError(path, errno);
    return;
  }
  const OutputFile probe(path);  // made and removed again
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes, OutputFile::Start start) {
  OutputFile file(path, OutputFile::Placement::kWhenDone, start);
  file.Write(bytes);
  file.Finish();
}

}  // namespace estirpe::host::files
