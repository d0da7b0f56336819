#include "host/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace estirpe::host::files {

namespace {

[[noreturn]] void Throw(int error) {
  throw std::system_error(error, std::generic_category());
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<LockedFile> LockedFile::Open(const std::filesystem::path& path, Lock lock) {
  for (;;) {
    // O_NONBLOCK: opening a pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENOENT) return std::nullopt;
      Throw(errno);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
      const int error = errno;
      ::close(fd);
      Throw(error);
    }
    LockedFile file(fd, S_ISREG(opened.st_mode), S_ISDIR(opened.st_mode));
    if (lock == Lock::kNone || !file.regular_) return file;
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) Throw(errno);
    }
    // Another program may have renamed a new file over this one while this one waited: then
    // the lock is on a file nobody reads any more, and the new one is the one to lock.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0) {
      if (SameFile(opened, named)) return file;
    } else if (errno != ENOENT) {
      Throw(errno);
    }
  }
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) ::close(fd_);  // and the lock goes with it
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), regular_(other.regular_), directory_(other.directory_) {}

std::string LockedFile::Read(std::size_t limit) const {
  std::string text;
  if (::lseek(fd_, 0, SEEK_SET) < 0) Throw(errno);
  while (text.size() < limit) {
    char block[4096];
    const std::size_t want = std::min(sizeof block, limit - text.size());
    const ssize_t got = ::read(fd_, block, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Throw(errno);
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace estirpe::host::files
