// The record table's lock on Windows: LockFileEx on the whole file, through a handle that
// shares reading, writing and deleting, so that another program's rename over the name still
// succeeds while the old file is held.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "host/files/FileLock.h"
#include "host/files/SystemFiles.h"
#include "host/files/Win32Error.h"

namespace estirpe::host::files {

namespace {

[[noreturn]] void Throw(int error) {
  throw std::system_error(error, std::generic_category());
}

}  // namespace

std::optional<LockedFile> LockedFile::Open(const std::filesystem::path& path, Lock lock) {
  for (;;) {
    // Backup semantics: a folder opens too, to be told apart. A pipe's name connects at once.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
      Throw(system::ErrnoOf(code));
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
      ::CloseHandle(handle);
      Throw(EMFILE);
    }
    system::Descriptor owner(fd);
    const system::Found opened = system::LookAt(owner);
    if (opened.error != 0) Throw(opened.error);
    LockedFile file(owner.Release(), opened.kind == system::Kind::kRegular,
                    opened.kind == system::Kind::kDirectory);
    if (lock == Lock::kNone || !file.regular_) return file;
    OVERLAPPED whole{};  // from offset 0, as far as a file can reach
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
      Throw(system::LastErrno());
    }
    // Another program may have renamed a new file over this one while this one waited: then
    // the lock is on a file nobody reads any more, and the new one is the one to lock.
    const system::Found named = system::Look(path);
    if (named.error != 0) Throw(named.error);
    if (named.kind == system::Kind::kRegular && named.device == opened.device &&
        named.inode == opened.inode) {
      return file;
    }
  }
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) ::_close(fd_);  // and the lock goes with the handle
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), regular_(other.regular_), directory_(other.directory_) {}

std::string LockedFile::Read(std::size_t limit) const {
  std::string text;
  if (::_lseeki64(fd_, 0, SEEK_SET) < 0) Throw(errno);
  while (text.size() < limit) {
    char block[4096];
    const auto want = static_cast<unsigned>(std::min(sizeof block, limit - text.size()));
    const int got = ::_read(fd_, block, want);
    if (got < 0) Throw(errno);
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace estirpe::host::files
