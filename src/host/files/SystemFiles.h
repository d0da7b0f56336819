#pragma once
// The few things the output files ask of the operating system, in one place: what a name is,
// where a name leads through its links, a temporary file beside the one asked for, putting it
// in place whole, and making it durable. Every call answers with the system's error number
// (0 for success) rather than throwing, so that the caller names the file in its message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace estirpe::host::files::system {

// An open file that closes itself.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(); }

  bool Open() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Closes it, reporting what closing found (a write that failed late): 0 or an error number.
  int Close();
  void Reset() noexcept;
  // Hands the descriptor over to the caller, who closes it.
  int Release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// Closes the system's descriptor `fd`: 0, or the error number closing found.
int CloseNumber(int fd) noexcept;

enum class Kind {
  kAbsent,     // nothing by that name (and no link on the way leads anywhere)
  kRegular,    // a plain file
  kDirectory,  // a folder
  kOther,      // a device, a pipe, a socket: a stream that is written as it is
};

// What is found at a name, following its links, and which file it is.
struct Found {
  Kind kind = Kind::kAbsent;
  int error = 0;           // when the name could not be looked at (other than "absent")
  std::uint32_t mode = 0;  // POSIX: st_mode; Windows: the file's attributes
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
Found Look(const std::filesystem::path& path);

// The name a new file takes when `path` is written: `path` itself, or where its chain of
// symbolic links ends (a link to nowhere leads to the name it points at). `error` is set for a
// chain that loops or cannot be read.
std::filesystem::path Destination(const std::filesystem::path& path, int& error);

// The full name `full` as the system tells names apart, as UTF-8: POSIX as it is; Windows in
// upper case as its file systems fold letter case (the invariant culture's rule).
std::string ComparableName(const std::filesystem::path& full);

// The number of the program's own stream that `path` names, itself or through its links
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), if it names one: such a name is written into that
// stream as it stands, never replaced, and is an error when the stream is closed.
std::optional<int> StreamNumber(const std::filesystem::path& path);
// The program's own stream `number`, for writing (EBADF when it is closed or read-only).
Descriptor OpenStream(int number, int& error);
// What the program's own stream `number` is open on, and which file: a stream redirected from
// or to a file is that file. `error` is set when it is closed or not open for the use asked
// (a closed standard stream's number may have gone to a file the program opened itself).
Found LookAtStream(int number, bool forWriting);

// Every Open... below takes a name that exists as it is; on Windows the descriptor is the C
// runtime's, over a handle that lets others read the file and rename or delete its name.

// Opens an existing file, device or pipe for writing where it is; never creates one.
Descriptor OpenInPlace(const std::filesystem::path& path, bool append, int& error);
// Opens `path` for writing where it is, made when absent, emptied unless `append`.
Descriptor OpenOrCreate(const std::filesystem::path& path, bool append, int& error);
// Opens an existing file for reading, without waiting for a pipe's writer (a pipe so opened
// is to be refused, not read: see LookAt).
Descriptor OpenForReading(const std::filesystem::path& path, int& error);
// What the open `file` is, and which file (`error` set when it cannot be told).
Found LookAt(const Descriptor& file);
// "directory", "named pipe", "device" or "socket" for what `found` is; empty for a regular file
// and for any other kind.
std::string_view KindName(const Found& found);

// A new file in `folder`, written before it has the name it is for. Where the system can, it
// has no name at all until it is put in place, so that not even a killed program leaves one
// behind; elsewhere its name is short, whatever the length of the name it is for.
struct Temporary {
  Descriptor file;
  std::filesystem::path name;  // empty while it has none
};
Temporary MakeTemporary(const std::filesystem::path& folder, int& error);
// Gives a finished temporary the name `target`, replacing the regular file there, if any and
// if `replace`. Refuses (EEXIST) to replace anything else, such as a link or a device that
// appeared since. Windows: tried again for a few seconds while another program holds the
// old file open, then kHeldOpen.
int PutInPlace(Temporary& temporary, const std::filesystem::path& target, bool replace = true);
// Removes a temporary that is not to be kept.
void Discard(Temporary& temporary) noexcept;

int WriteAll(const Descriptor& file, std::string_view bytes);
// Writes `bytes` at `offset` from the start of a regular file opened without appending, over
// what is there, and leaves the place of the next WriteAll where it was.
int WriteAllAt(const Descriptor& file, std::uint64_t offset, std::string_view bytes);
// Reads up to `size` bytes; returns how many (0 at the end), or -1 with `error` set.
long ReadSome(const Descriptor& file, char* buffer, std::size_t size, int& error);
// Makes what was written durable; a device or pipe that cannot be synced is not an error.
int Sync(const Descriptor& file);
// Makes a new name in `folder` durable.
void SyncFolder(const std::filesystem::path& folder) noexcept;
// Gives `file` the permission bits `mode` of the file it replaces.
void CopyPermissions(const Descriptor& file, std::uint32_t mode) noexcept;
// Whether the file at `path` may be written by this program (0) or why not.
int CheckWritable(const std::filesystem::path& path);
// Whether a new file could take the place of the existing file at `path` now (0), or kHeldOpen
// when another program keeps it open so that it cannot (Windows, after trying again for a few
// seconds: such holds are usually brief); always 0 where an open file is no obstacle (POSIX).
int CheckReplaceable(const std::filesystem::path& path);
// Not an errno: the reason of CheckReplaceable and PutInPlace for a file held open elsewhere.
inline constexpr int kHeldOpen = -1;

}  // namespace estirpe::host::files::system
