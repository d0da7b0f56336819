#include "app/RecordStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "shell/RecordFile.h"

namespace estirpe::app {

namespace {

// An open file descriptor, closed once.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  // Closes it now, reporting whether that worked.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::filesystem::path RecordStore::NewName() const {
  std::filesystem::path name = file_;
  name += ".new";
  return name;
}

shell::RecordTable RecordStore::Open() const {
  const std::string name = file_.string();
  shell::RecordTable records;
  std::error_code error;
  if (std::filesystem::is_directory(file_, error)) {
    throw shell::RecordFileError(name + ": cannot read it: it is a folder");
  }
  std::ifstream text(file_, std::ios::binary);
  if (text) {
    records = shell::ParseRecordFile(text, name);
    if (text.bad()) throw shell::RecordFileError(name + ": cannot read it");
  } else if (errno != ENOENT) {
    throw shell::RecordFileError(name + ": cannot read it: " + std::strerror(errno));
  }
  // The new name is the one every save writes first.
  const std::filesystem::path probe = NewName();
  Descriptor file(
      ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.Get() < 0) {
    throw RecordWriteError(name + ": cannot write it: " + std::strerror(errno));
  }
  file.Close();
  std::filesystem::remove(probe, error);
  return records;
}

void RecordStore::Save(const shell::RecordTable& records) const {
  const std::filesystem::path written = NewName();
  const auto fail = [&](int number) {
    std::error_code ignored;
    std::filesystem::remove(written, ignored);
    throw RecordWriteError(file_.string() + ": cannot write it: " + std::strerror(number));
  };
  Descriptor file(
      ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.Get() < 0) fail(errno);
  // Flushed to the disk before the rename, so that not even a power cut leaves half a table.
  if (!WriteAll(file.Get(), shell::FormatRecordFile(records)) || ::fsync(file.Get()) != 0 ||
      !file.Close()) {
    fail(errno);
  }
  if (std::rename(written.c_str(), file_.c_str()) != 0) fail(errno);
}

}  // namespace estirpe::app
