#pragma once
// A small file that several programs read and replace, one after another: the record table
// kept between runs. Replacing is by rename (WriteFile), so a lock on the file alone would lock
// the old file while a new one takes its name: a locker checks, once it holds the lock, that
// the name still names the file it locked, and starts again when it does not. Nothing is left
// beside the file for the lock. A missing file is made with WriteNewFile, which fails when
// another program made it first. POSIX locks the file with flock. On Windows a file that is
// open cannot be replaced, so the lock is a named mutex of the file's full name instead, and
// the file is opened only while it is read.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace estirpe::host::files {

class LockedFile {
 public:
  enum class Lock { kNone, kExclusive };

  // The file `path` names now, open for reading, without waiting on a pipe or a device; nullopt
  // when the path names nothing. With kExclusive a regular file is locked against every other
  // program that locks it so, and it is the file the path names once the lock is held. The lock
  // lasts as long as the object. Throws std::system_error when it cannot be opened or locked.
  static std::optional<LockedFile> Open(const std::filesystem::path& path, Lock lock);

  ~LockedFile();
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&&) = delete;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool IsRegular() const { return regular_; }
  bool IsDirectory() const { return directory_; }
  // The file from its start, at most `limit` bytes of it. Throws std::system_error.
  std::string Read(std::size_t limit) const;

 private:
  LockedFile(int fd, bool regular, bool directory)
      : fd_(fd), regular_(regular), directory_(directory) {}

  int fd_ = -1;  // POSIX: the open file, which holds the lock
  bool regular_ = false;
  bool directory_ = false;
  std::filesystem::path path_;  // Windows: the file, opened when read
  std::shared_ptr<void> held_;  // Windows: the mutex held, let go when the last copy goes
};

}  // namespace estirpe::host::files
