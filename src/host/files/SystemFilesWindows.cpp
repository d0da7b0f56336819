// The output files' system calls on Windows. A descriptor is the C runtime's, over a handle
// opened with CreateFileW so that the share modes are ours: others may read a file being
// written, and rename or delete its name. Names are UTF-16 throughout.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <random>
#include <string>
#include <utility>

#include "host/files/CFiles.h"
#include "host/files/DeviceNames.h"
#include "host/files/Names.h"
#include "host/files/SystemFiles.h"
#include "host/files/Win32Error.h"

namespace estirpe::host::files::system {

int ErrnoOf(unsigned long code) {
  switch (code) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_ACCESS:
      return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
      return EBUSY;
    case ERROR_OPERATION_ABORTED:
      return EINTR;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return ENOSYS;
    default:
      return EIO;
  }
}

int LastErrno() {
  return ErrnoOf(::GetLastError());
}

namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

bool Absent(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// An antivirus, a sync tool or an indexer opens a file for a moment all the time, and while it
// has it open the file cannot be replaced (even when it shares deleting) nor opened alone.
// Such a call is tried again, a little longer each time, for a few seconds at most.
constexpr auto kHoldsLast = std::chrono::seconds(3);

bool HeldCode(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED;
}

// Runs `attempt` (which answers a Windows error code) until it answers one that is not a hold
// or the time is up; answers its last code.
template <typename Attempt>
DWORD WhileHeld(Attempt attempt) {
  const auto until = std::chrono::steady_clock::now() + kHoldsLast;
  DWORD pause = 1;
  for (;;) {
    const DWORD code = attempt();
    if (!HeldCode(code) || std::chrono::steady_clock::now() >= until) return code;
    ::Sleep(pause);
    pause = std::min<DWORD>(pause * 2, 50);
  }
}

// Whether some program holds the file at `path` open now: opening it alone fails.
bool HeldNow(const fs::path& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The C runtime's descriptor over `handle`, which it then owns; closes the handle when the
// runtime has no room for it.
Descriptor Adopt(HANDLE handle, int flags, int& error) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    error = errno != 0 ? errno : EMFILE;
    ::CloseHandle(handle);
  }
  return Descriptor(fd);
}

HANDLE HandleOf(const Descriptor& file) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(file.Get()));
}

// Opens `path` with `access`; `error` set and an invalid handle when it cannot.
HANDLE OpenHandle(const fs::path& path, DWORD access, DWORD share, DWORD disposition, int& error,
                  DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) error = LastErrno();
  return handle;
}

// Opens and adopts; `empty` cuts a disk file to nothing (a device or a pipe has no length).
Descriptor OpenFile(const fs::path& path, DWORD disposition, bool append, bool empty, int& error) {
  error = 0;
  const HANDLE handle =
      OpenHandle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, disposition, error);
  if (handle == INVALID_HANDLE_VALUE) return {};
  if (empty && ::GetFileType(handle) == FILE_TYPE_DISK && ::SetEndOfFile(handle) == 0) {
    error = LastErrno();
    ::CloseHandle(handle);
    return {};
  }
  return Adopt(handle, _O_WRONLY | (append ? _O_APPEND : 0), error);
}

Found FoundOf(HANDLE handle) {
  Found found;
  const DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    // NUL, CON, a console or a pipe: written as it is. FILE_TYPE_CHAR is a device.
    found.kind = Kind::kOther;
    found.mode = type;
    return found;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) == 0) {
    found.kind = Kind::kOther;
    found.error = LastErrno();
    return found;
  }
  found.mode = info.dwFileAttributes;
  // The volume and the file's index on it name one file whatever name reaches it.
  found.device = info.dwVolumeSerialNumber;
  found.inode = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  found.kind =
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::kDirectory : Kind::kRegular;
  return found;
}

// A short name for a temporary file that is not taken yet: "." and 12 letters and ".part".
fs::path TemporaryName(const fs::path& folder, std::mt19937_64& random) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring name = L".";
  std::uint64_t bits = random();
  for (int i = 0; i < 12; ++i, bits /= kLetters.size()) {
    name += static_cast<wchar_t>(kLetters[bits % kLetters.size()]);
  }
  return folder / (name + L".part");
}

std::mt19937_64 Random() {
  std::random_device device;
  return std::mt19937_64((std::uint64_t{device()} << 32) ^ device() ^
                         std::uint64_t{::GetCurrentProcessId()});
}

}  // namespace

int CloseNumber(int fd) noexcept {
  return ::_close(fd) == 0 ? 0 : errno;
}

Found Look(const fs::path& path) {
  Found found;
  const std::wstring& name = path.native();
  // The device namespace (\\.\pipe\..., \\.\COM1): opening a pipe's name to look at it would
  // take one of its instances.
  if (name.rfind(L"\\\\.\\", 0) == 0 || name.rfind(L"//./", 0) == 0) {
    found.kind = Kind::kOther;
    return found;
  }
  // No access asked: only what the file is. Backup semantics open a folder too; links are
  // followed, as stat follows them.
  int error = 0;
  const HANDLE handle =
      OpenHandle(path, 0, kShareAll, OPEN_EXISTING, error, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (!Absent(code)) found.error = error;
    return found;
  }
  found = FoundOf(handle);
  ::CloseHandle(handle);
  return found;
}

Found LookAt(const Descriptor& file) {
  return FoundOf(HandleOf(file));
}

std::string_view KindName(const Found& found) {
  if (found.kind == Kind::kDirectory) return "directory";
  if (found.kind != Kind::kOther) return {};
  if (found.mode == FILE_TYPE_PIPE) return "named pipe";
  if (found.mode == FILE_TYPE_CHAR) return "device";
  return {};
}

// Symbolic links on Windows need a privilege to make and are rare; a name is written as it is
// (a link in its place is refused when the file is put there, as a link is anywhere).
fs::path Destination(const fs::path& path, int& error) {
  error = 0;
  return path;
}

// Windows has no names for the program's own streams that this program could tell for sure
// (CONOUT$ is the console, not the standard output): every name is a file's or a device's.
std::optional<int> StreamNumber(const fs::path& /*path*/) {
  return std::nullopt;
}

Descriptor OpenStream(int number, int& error) {
  error = 0;
  if (::_get_osfhandle(number) == -1) {
    error = EBADF;
    return {};
  }
  Descriptor copy(::_dup(number));
  if (!copy.Open()) error = errno;
  return copy;
}

// Not reached while StreamNumber names no stream here; the use is not checked.
Found LookAtStream(int number, bool /*forWriting*/) {
  const intptr_t handle = ::_get_osfhandle(number);
  if (handle == -1) {
    Found found;
    found.kind = Kind::kOther;
    found.error = EBADF;
    return found;
  }
  return FoundOf(reinterpret_cast<HANDLE>(handle));
}

Descriptor OpenInPlace(const fs::path& path, bool append, int& error) {
  return OpenFile(path, OPEN_EXISTING, append, !append, error);
}

Descriptor OpenOrCreate(const fs::path& path, bool append, int& error) {
  // OPEN_ALWAYS and a cut rather than CREATE_ALWAYS, which fails on a hidden file.
  return OpenFile(path, OPEN_ALWAYS, append, !append, error);
}

Descriptor OpenForReading(const fs::path& path, int& error) {
  error = 0;
  // A pipe opened by its name is connected at once: there is no writer to wait for. Another
  // program replacing the file or checking that it may shuts readers out for a moment.
  HANDLE handle = INVALID_HANDLE_VALUE;
  const DWORD code = WhileHeld([&] {
    handle = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD failed = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    return failed == ERROR_SHARING_VIOLATION ? failed : ERROR_SUCCESS;
  });
  if (handle == INVALID_HANDLE_VALUE) {
    error = code == ERROR_SUCCESS ? LastErrno() : ErrnoOf(code);
    return {};
  }
  return Adopt(handle, _O_RDONLY, error);
}

Temporary MakeTemporary(const fs::path& folder, int& error) {
  error = 0;
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  // Windows has no anonymous files: a short new name, made only if it is not taken. DELETE
  // access and FILE_SHARE_DELETE let it be renamed into place while it is open.
  std::mt19937_64 random = Random();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path name = TemporaryName(where, random);
    const HANDLE handle = OpenHandle(name, GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, error);
    if (handle != INVALID_HANDLE_VALUE) {
      Descriptor file = Adopt(handle, _O_WRONLY, error);
      if (!file.Open()) {
        ::DeleteFileW(name.c_str());
        return {};
      }
      return {std::move(file), std::move(name)};
    }
    if (error != EEXIST) return {};
  }
  return {};
}

int PutInPlace(Temporary& temporary, const fs::path& target, bool replace) {
  // Looked at without following a link: only a regular file is replaced.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != kNoAttributes) {
    const DWORD notAFile =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (!replace || (attributes & notAFile) != 0) return EEXIST;
  }
  // Without REPLACE_EXISTING the move fails when another program took the name meanwhile;
  // WRITE_THROUGH returns once the new name is on the disk.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  const DWORD code = WhileHeld([&] {
    return ::MoveFileExW(temporary.name.c_str(), target.c_str(), flags) != 0 ? ERROR_SUCCESS
                                                                             : ::GetLastError();
  });
  if (code != ERROR_SUCCESS) return HeldCode(code) && HeldNow(target) ? kHeldOpen : ErrnoOf(code);
  temporary.name.clear();
  return 0;
}

void Discard(Temporary& temporary) noexcept {
  temporary.file.Reset();
  if (!temporary.name.empty()) ::DeleteFileW(temporary.name.c_str());
  temporary.name.clear();
}

int WriteAll(const Descriptor& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX / 2));
    const int wrote = ::_write(file.Get(), bytes.data(), chunk);
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

int WriteAllAt(const Descriptor& file, std::uint64_t offset, std::string_view bytes) {
  // The C runtime has no positional write: go there, write, and come back to the end.
  const __int64 end = ::_lseeki64(file.Get(), 0, SEEK_CUR);
  if (end < 0 || ::_lseeki64(file.Get(), static_cast<__int64>(offset), SEEK_SET) < 0) return errno;
  const int error = WriteAll(file, bytes);
  if (::_lseeki64(file.Get(), end, SEEK_SET) < 0 && error == 0) return errno;
  return error;
}

long ReadSome(const Descriptor& file, char* buffer, std::size_t size, int& error) {
  const auto chunk = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX / 2));
  const int got = ::_read(file.Get(), buffer, chunk);
  if (got < 0) {
    // A pipe whose writer has gone reads as its end, as on POSIX.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    error = errno;
    return -1;
  }
  return got;
}

int Sync(const Descriptor& file) {
  const HANDLE handle = HandleOf(file);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return 0;  // a device or a pipe has no disk
  return ::FlushFileBuffers(handle) != 0 ? 0 : LastErrno();
}

// A rename with MOVEFILE_WRITE_THROUGH is on the disk when it returns, and Windows cannot
// flush a folder as such: there is nothing more to do.
void SyncFolder(const fs::path& /*folder*/) noexcept {}

// The file put in place has the usual attributes: a read-only file is never replaced (see
// CheckWritable), and the other attributes (hidden, archive) are not the content's.
void CopyPermissions(const Descriptor& /*file*/, std::uint32_t /*mode*/) noexcept {}

int CheckWritable(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == kNoAttributes) return LastErrno();
  const bool readOnly =
      (attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return readOnly ? EACCES : 0;
}

std::string ComparableName(const fs::path& full) {
  const std::wstring& name = full.native();
  if (name.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(name.size(), INT_MAX));
  std::wstring upper(name.size(), L'\0');
  const int made = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), size,
                                   upper.data(), size, nullptr, nullptr, 0);
  if (made <= 0) return Utf8Of(full);
  upper.resize(static_cast<std::size_t>(made));
  return Utf8Of(fs::path(std::move(upper)));
}

int CheckReplaceable(const fs::path& path) {
  const DWORD code = WhileHeld(
      [&] { return HeldNow(path) ? static_cast<DWORD>(ERROR_SHARING_VIOLATION) : ERROR_SUCCESS; });
  return code == ERROR_SUCCESS ? 0 : kHeldOpen;
}

}  // namespace estirpe::host::files::system

namespace estirpe::host::files {

std::filesystem::path PathOf(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX));
  const int wide = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), wide);
  return std::filesystem::path(std::move(text));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX));
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), bytes, nullptr, nullptr);
  return text;
}

std::optional<std::string> PortDeviceOf(const std::filesystem::path& path) {
  return PortDeviceName(Utf8Of(path.filename()));
}

std::FILE* OpenCFile(const std::filesystem::path& path, const char* mode) {
  return ::_wfopen(path.c_str(), PathOf(mode).c_str());
}

std::FILE* TemporaryCFile() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length >= folder.size()) {
    errno = ENOENT;
    return nullptr;
  }
  folder.resize(length);
  std::mt19937_64 random = system::Random();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = system::TemporaryName(folder, random);
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      errno = system::LastErrno();
      return nullptr;
    }
    int error = 0;
    system::Descriptor file = system::Adopt(handle, _O_RDWR, error);
    if (!file.Open()) {
      errno = error;
      return nullptr;
    }
    std::FILE* stream = ::_fdopen(file.Get(), "w+b");
    if (stream != nullptr) static_cast<void>(file.Release());
    return stream;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace estirpe::host::files
