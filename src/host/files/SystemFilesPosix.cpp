// The output files' system calls on POSIX systems (Linux first: anonymous files where the
// file system has them).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <random>
#include <string>
#include <utility>

#include "host/files/CFiles.h"
#include "host/files/DeviceNames.h"
#include "host/files/Names.h"
#include "host/files/SystemFiles.h"

namespace estirpe::host::files::system {

namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it calls the chain a loop.
constexpr int kMaxLinks = 40;

// A bare name has an empty parent, which the system would not accept as a folder: "a.txt" gives
// ".", "out/a.txt" gives "out".
fs::path FolderOf(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The target of a symbolic link, or nullopt when `path` is none.
std::optional<fs::path> LinkTarget(const fs::path& path, int& error) {
  struct stat info {};
  // A name that cannot be looked at counts as no link and leaves `error` alone, so a chain ending
  // in a missing name ends at that name.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  std::array<char, PATH_MAX> text{};
  const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
  // readlink neither terminates the text nor tells that it was cut, so a completely filled buffer
  // is taken as a target too long to hold.
  if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
    error = length < 0 ? errno : ENAMETOOLONG;
    return std::nullopt;
  }
  const fs::path next(std::string(text.data(), static_cast<std::size_t>(length)));
  // A relative target counts from the link's own folder: /a/b/x pointing at ../c gives /a/b/../c,
  // left unsimplified because b may itself be a link.
  return next.is_absolute() ? next : path.parent_path() / next;
}

// N, when `path` is written as the name of stream N: /dev/stdout, /dev/fd/N, /proc/self/fd/N.
std::optional<int> StreamOfName(const fs::path& path) {
  const fs::path name = path.lexically_normal();
  const std::string text = name.string();
  if (text == "/dev/stdin") return 0;
  if (text == "/dev/stdout") return 1;
  if (text == "/dev/stderr") return 2;
  const std::string folder = name.parent_path().string();
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd";
  if (folder != "/dev/fd" && folder != "/proc/self/fd" && folder != "/proc/thread-self/fd" &&
      folder != self) {
    return std::nullopt;
  }
  const std::string digits = name.filename().string();
  int number = -1;
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole last part must be a number that fits an int: "1x" stops early and an empty part has
  // no digits, so neither names a stream.
  if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return number;
}

// A short name for a temporary file that is not taken yet: "." and 12 letters and ".part",
// whatever the length of the name it stands in for.
fs::path TemporaryName(const fs::path& folder, std::mt19937_64& random) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".";
  std::uint64_t bits = random();
  // Each remainder picks a letter and the division moves on to the next: bits of 37 give "bb" and
  // then ten "a". 36 to the 12th is below 2 to the 64th, so one draw serves all twelve. The folder
  // is not looked at here; callers learn from EEXIST that a name is taken and draw again.
  for (int i = 0; i < 12; ++i, bits /= kLetters.size()) name += kLetters[bits % kLetters.size()];
  return folder / (name + ".part");
}

std::mt19937_64 Random() {
  std::random_device device;
  // Two 32-bit draws fill the upper and lower halves; the process number keeps two programs apart
  // even if their draws were alike.
  return std::mt19937_64((std::uint64_t{device()} << 32) ^ device() ^
                         static_cast<std::uint64_t>(::getpid()));
}

Found FoundOf(const struct stat& info) {
  Found found;
  found.mode = info.st_mode;
  found.device = info.st_dev;
  found.inode = info.st_ino;
  found.kind = S_ISREG(info.st_mode)   ? Kind::kRegular
               : S_ISDIR(info.st_mode) ? Kind::kDirectory
                                       : Kind::kOther;
  return found;
}

// Gives the anonymous file `fd` the name `name`; fails with EEXIST if the name is taken.
int Link(int fd, const fs::path& name) {
  // The /proc entry is itself a link to the open file. AT_SYMLINK_FOLLOW makes linkat name the
  // file behind it, not the entry.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

}  // namespace

int CloseNumber(int fd) noexcept {
  // Not tried again on failure: Linux has freed the number by then, and it may already belong to
  // another file.
  return ::close(fd) == 0 ? 0 : errno;
}

Found Look(const fs::path& path) {
  Found found;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Other failures, such as EACCES, also leave the kind at kAbsent, so `error` has to be checked
    // before the kind is believed.
    if (errno != ENOENT) found.error = errno;
    return found;
  }
  return FoundOf(info);
}

fs::path Destination(const fs::path& path, int& error) {
  error = 0;
  fs::path current = path;
  // 41 rounds: up to 40 links are followed and the last round may still find the end. A 41st link
  // gives ELOOP.
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    std::optional<fs::path> next = LinkTarget(current, error);
    if (error != 0) return path;
    if (!next) return current;
    current = std::move(*next);
  }
  error = ELOOP;
  return path;
}

std::optional<int> StreamNumber(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    // Tested before the link is followed: /proc/self/fd/1 leads on to whatever the stream is open
    // on, and one step further the stream's number would be lost. A loop or an unreadable link
    // just answers "no stream"; Destination is the one that reports it.
    if (const std::optional<int> number = StreamOfName(current)) return number;
    int error = 0;
    std::optional<fs::path> next = LinkTarget(current, error);
    if (!next) return std::nullopt;
    current = std::move(*next);
  }
  return std::nullopt;
}

// Answers a duplicate, which shares the stream's position and append mode; closing it leaves the
// program's own stream open.
Descriptor OpenStream(int number, int& error) {
  error = 0;
  const int flags = ::fcntl(number, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    error = EBADF;
    return {};
  }
  // The stream itself, so that what is written goes where the stream stands.
  Descriptor copy(::fcntl(number, F_DUPFD_CLOEXEC, 0));
  if (!copy.Open()) error = errno;
  return copy;
}

Found LookAtStream(int number, bool forWriting) {
  Found found;
  // Set before anything can fail, so that a closed stream is not mistaken for an absent file.
  found.kind = Kind::kOther;
  const int flags = ::fcntl(number, F_GETFL);
  if (flags < 0) {
    found.error = errno;
    return found;
  }
  const int access = flags & O_ACCMODE;
  // Only the opposite one-way mode is refused; a stream open for both passes either way.
  if (access == (forWriting ? O_RDONLY : O_WRONLY)) {
    found.error = EBADF;
    return found;
  }
  struct stat info {};
  if (::fstat(number, &info) != 0) {
    found.error = errno;
    return found;
  }
  return FoundOf(info);
}

Descriptor OpenInPlace(const fs::path& path, bool append, int& error) {
  error = 0;
  // Without `append` the old content is gone as soon as this succeeds. With no O_CREAT, an absent
  // name fails with ENOENT.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC)));
  if (!file.Open()) error = errno;
  return file;
}

Descriptor OpenOrCreate(const fs::path& path, bool append, int& error) {
  error = 0;
  // The umask narrows 0666, as for any newly created file.
  Descriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666));
  if (!file.Open()) error = errno;
  return file;
}

Descriptor OpenForReading(const fs::path& path, int& error) {
  error = 0;
  // O_NONBLOCK: opening a pipe would wait for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.Open()) error = errno;
  return file;
}

Found LookAt(const Descriptor& file) {
  struct stat info {};
  // Asks the descriptor and not a name, so renaming or replacing the file meanwhile cannot change
  // the answer.
  if (::fstat(file.Get(), &info) != 0) {
    Found found;
    found.kind = Kind::kOther;
    found.error = errno;
    return found;
  }
  return FoundOf(info);
}

std::string_view KindName(const Found& found) {
  if (found.kind == Kind::kDirectory) return "directory";
  if (S_ISFIFO(found.mode)) return "named pipe";
  if (S_ISCHR(found.mode) || S_ISBLK(found.mode)) return "device";
  if (S_ISSOCK(found.mode)) return "socket";
  return {};
}

Temporary MakeTemporary(const fs::path& folder, int& error) {
  error = 0;
  const fs::path where = folder.empty() ? fs::path(".") : folder;
#ifdef O_TMPFILE
  // O_EXCL must stay out of these flags: with O_TMPFILE it would forbid giving the file a name
  // later. Any failure here falls through to the named way, whose own error is the one reported.
  Descriptor anonymous(::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (anonymous.Open()) return {std::move(anonymous), {}};
#endif
  // A file system without anonymous files: a short new name, made only if it is not taken.
  std::mt19937_64 random = Random();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path name = TemporaryName(where, random);
    // O_EXCL refuses a name that exists even as a link to nowhere, so nothing already there is
    // opened or followed.
    Descriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Open()) return {std::move(file), std::move(name)};
    if (errno != EEXIST) break;
  }
  error = errno;
  return {};
}

// A free target takes an anonymous file in one step. Since linkat cannot replace, a taken one
// needs two: a temporary name in the target's folder, then a rename over the target. A failure
// after the first step leaves `temporary.name` set, and Discard then removes it.
int PutInPlace(Temporary& temporary, const fs::path& target, bool replace) {
  struct stat info {};
  // lstat, not stat: a link at the target must be seen as a link and refused, not judged by the
  // file it leads to.
  const bool taken = ::lstat(target.c_str(), &info) == 0;
  if (taken && (!replace || !S_ISREG(info.st_mode))) return EEXIST;
  if (temporary.name.empty()) {
    // An anonymous file takes a free name directly: nothing else can be lost that way.
    if (!taken) {
      const int error = Link(temporary.file.Get(), target);
      // EEXIST here means the name was taken since the look above; when replacing is allowed, go
      // on by way of a temporary name.
      if (error != EEXIST || !replace) return error;
    }
    std::mt19937_64 random = Random();
    for (int attempt = 0; temporary.name.empty(); ++attempt) {
      const fs::path name = TemporaryName(FolderOf(target), random);
      const int error = Link(temporary.file.Get(), name);
      if (error == 0) temporary.name = name;
      if (error != 0 && (error != EEXIST || attempt >= 100)) return error;
    }
    // Looked at again because the target may have changed since the first look, and a rename would
    // replace a link or a device without complaint.
    if (::lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return EEXIST;
  }
  if (!replace) {
    // A link, unlike a rename, fails when another program took the name meanwhile.
    if (::link(temporary.name.c_str(), target.c_str()) != 0) return errno;
    ::unlink(temporary.name.c_str());
  } else if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
    return errno;
  }
  // The file now belongs to the target name; with this empty, a later Discard only closes the
  // descriptor and deletes nothing.
  temporary.name.clear();
  return 0;
}

void Discard(Temporary& temporary) noexcept {
  // For an anonymous file this is the whole removal: the system frees it once its last descriptor
  // closes.
  temporary.file.Reset();
  if (!temporary.name.empty()) ::unlink(temporary.name.c_str());
  temporary.name.clear();
}

int WriteAll(const Descriptor& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(file.Get(), bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    // A write may take only part: of 10 bytes, 4 now and 6 in the next round. Zero for a non-empty
    // request would repeat for ever, so it is answered as a full disk.
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

int WriteAllAt(const Descriptor& file, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    // pwrite leaves the file's position alone, which keeps the next WriteAll in place. On Linux a
    // file opened with O_APPEND would ignore `offset` and write at the end.
    const ssize_t wrote =
        ::pwrite(file.Get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    offset += static_cast<std::uint64_t>(wrote);
  }
  return 0;
}

long ReadSome(const Descriptor& file, char* buffer, std::size_t size, int& error) {
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, size);
    // Fewer bytes than asked is no end of file; only 0 is. `error` is left untouched on success.
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

int Sync(const Descriptor& file) {
  // EINVAL is how fsync answers for a pipe or a socket, which has nothing to sync.
  if (::fsync(file.Get()) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

void SyncFolder(const fs::path& folder) noexcept {
  // Syncing a file need not save its entry in the folder, so this belongs after PutInPlace.
  // Failure is ignored.
  Descriptor handle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC));
  if (handle.Open()) static_cast<void>(::fsync(handle.Get()));
}

void CopyPermissions(const Descriptor& file, std::uint32_t mode) noexcept {
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644. Unlike the mode given to open, this is not narrowed by the umask.
  static_cast<void>(::fchmod(file.Get(), static_cast<mode_t>(mode & 07777)));
}

int CheckWritable(const fs::path& path) {
  // Asks without opening, so the file's content is not touched.
  return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

std::string ComparableName(const fs::path& full) {
  return Utf8Of(full);
}

// A rename replaces a file whoever has it open.
int CheckReplaceable(const fs::path& /*path*/) {
  return 0;
}

}  // namespace estirpe::host::files::system

namespace estirpe::host::files {

// A POSIX name is bytes: taken and given back as they are.
std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string Utf8Of(const std::filesystem::path& path) {
  return path.string();
}

std::FILE* OpenCFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* TemporaryCFile() {
  return std::tmpfile();
}

std::optional<std::string> PortDeviceOf(const std::filesystem::path& /*path*/) {
  return std::nullopt;
}

}  // namespace estirpe::host::files
