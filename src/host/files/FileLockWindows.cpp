// The record table's lock on Windows. A file that is open, even shared for deleting, keeps its
// name until it is closed, so a new table could not be renamed over a locked one: the lock is
// a mutex named after the file's full name instead. Nothing is left on disk for it, and a
// program that dies lets it go. The file itself is opened only while it is read.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cwctype>
#include <utility>

#include "host/files/FileLock.h"
#include "host/files/SystemFiles.h"
#include "host/files/Win32Error.h"

namespace estirpe::host::files {

namespace {

[[noreturn]] void Throw(int error) {
  throw std::system_error(error, std::generic_category());
}

// One name for the file whichever way it is written: its full name, in one letter case, as
// a 64-bit hash (a mutex name may not hold the backslashes of a path).
std::wstring MutexName(const std::filesystem::path& path) {
  std::error_code error;
  std::wstring full =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error).wstring();
  if (full.empty()) full = path.wstring();
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const wchar_t c : full) {
    hash =
        (hash ^ static_cast<std::uint64_t>(std::towlower(static_cast<wint_t>(c)))) * 0x100000001b3;
  }
  std::array<wchar_t, 17> digits{};
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 15];
  return L"Local\\estirpe-file-lock-" + std::wstring(digits.data(), 16);
}

std::shared_ptr<void> Hold(const std::filesystem::path& path) {
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName(path).c_str());
  if (mutex == nullptr) Throw(system::LastErrno());
  // An abandoned mutex (its holder died) is held all the same.
  const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const int error = system::LastErrno();
    ::CloseHandle(mutex);
    Throw(error);
  }
  return {mutex, [](void* handle) {
            ::ReleaseMutex(handle);
            ::CloseHandle(handle);
          }};
}

}  // namespace

std::optional<LockedFile> LockedFile::Open(const std::filesystem::path& path, Lock lock) {
  std::shared_ptr<void> held;
  if (lock == Lock::kExclusive) held = Hold(path);
  const system::Found found = system::Look(path);
  if (found.error != 0) Throw(found.error);
  if (found.kind == system::Kind::kAbsent) return std::nullopt;
  LockedFile file(-1, found.kind == system::Kind::kRegular, found.kind == system::Kind::kDirectory);
  file.path_ = path;
  file.held_ = std::move(held);
  return file;
}

LockedFile::~LockedFile() = default;

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      regular_(other.regular_),
      directory_(other.directory_),
      path_(std::move(other.path_)),
      held_(std::move(other.held_)) {}

std::string LockedFile::Read(std::size_t limit) const {
  int error = 0;
  const system::Descriptor file = system::OpenForReading(path_, error);
  if (error != 0) Throw(error);
  std::string text;
  while (text.size() < limit) {
    std::array<char, 4096> block{};
    const long got =
        system::ReadSome(file, block.data(), std::min(block.size(), limit - text.size()), error);
    if (got < 0) Throw(error);
    if (got == 0) break;
    text.append(block.data(), static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace estirpe::host::files
