// The process layer on Windows: the arguments from the UTF-16 command line, the parent's
// console for a program built without one, the program's file, and a fine timer and sleep.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "host/process/CommandLine.h"
#include "host/process/CpuTime.h"
#include "host/process/FineTimer.h"
#include "host/process/ProgramFile.h"

namespace estirpe::host::process {

namespace {

std::string Utf8(const wchar_t* wide) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  std::string text(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

struct LocalFreeing {
  void operator()(LPWSTR* block) const { ::LocalFree(static_cast<HLOCAL>(block)); }
};

// Whether the standard handle `which` leads somewhere already (a file, a pipe, a console).
bool Leads(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

#ifdef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD kHighResolutionTimer = CREATE_WAITABLE_TIMER_HIGH_RESOLUTION;
#else
constexpr DWORD kHighResolutionTimer = 0x2;  // not in older SDK headers
#endif

}  // namespace

Arguments::Arguments(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFreeing> wide(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (wide) {
    for (int i = 0; i < count; ++i) text_.push_back(Utf8(wide.get()[i]));
  } else {
    text_.assign(argv, argv + argc);  // cannot happen but for want of memory
  }
  for (std::string& argument : text_) values_.push_back(argument.data());
  values_.push_back(nullptr);
}

ParentConsole::ParentConsole() {
  // What goes to a file or a pipe is the same bytes as on other systems: lines end in "\n".
  static_cast<void>(::_setmode(::_fileno(stdout), _O_BINARY));
  static_cast<void>(::_setmode(::_fileno(stderr), _O_BINARY));
  // Looked at before attaching, which may hand out the console's handles as standard ones.
  const bool output = Leads(STD_OUTPUT_HANDLE);
  const bool error = Leads(STD_ERROR_HANDLE);
  if (output && error) return;  // both redirected, or a console program's own console
  if (::AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
    errorsReach_ = error;  // double-clicked: no console
    return;
  }
  codePage_ = ::GetConsoleOutputCP();
  ::SetConsoleOutputCP(CP_UTF8);
  if (!output && std::freopen("CONOUT$", "w", stdout) != nullptr)
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  if (!error && std::freopen("CONOUT$", "w", stderr) != nullptr)
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

ParentConsole::~ParentConsole() {
  if (codePage_ == 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  ::SetConsoleOutputCP(codePage_);
}

void ShowErrorBox(const std::string& title, const std::string& text) {
  const auto wide = [](const std::string& utf8) {
    const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX));
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, converted.data(), length);
    return converted;
  };
  ::MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::filesystem::path ProgramFile() {
  // The name's length is not known beforehand: the buffer grows until the name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name);
    }
    if (name.size() >= 32768) return {};  // longer than any Windows name
    name.resize(name.size() * 2);
  }
}

std::filesystem::path UserDataFolder() {
  PWSTR folder = nullptr;
  const bool found =
      SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder));
  const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(folder, &::CoTaskMemFree);
  if (!found || folder == nullptr || folder[0] == L'\0') return {};
  return std::filesystem::path(folder) / L"Estirpe";
}

std::chrono::nanoseconds ProcessCpuTime() {
  FILETIME created{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  if (::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user) == 0) return {};
  const auto units = [](const FILETIME& time) {  // in 100 ns
    return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return std::chrono::nanoseconds((units(kernel) + units(user)) * 100);
}

FineTimer::FineTimer() : fine_(::timeBeginPeriod(1) == TIMERR_NOERROR) {
  // A high-resolution timer (Windows 10 from 1803 on) wakes within a fraction of a millisecond;
  // an older system's plain one keeps the 1 ms grain asked for above.
  timer_ = ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) timer_ = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

FineTimer::~FineTimer() {
  if (timer_ != nullptr) ::CloseHandle(timer_);
  if (fine_) ::timeEndPeriod(1);
}

void FineTimer::SleepUntil(std::chrono::steady_clock::time_point deadline) const {
  for (auto now = std::chrono::steady_clock::now(); now < deadline;
       now = std::chrono::steady_clock::now()) {
    // In 100 ns units, rounded up; negative for a time from now.
    const auto units =
        (std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count() + 99) / 100;
    LARGE_INTEGER due{};
    due.QuadPart = -units;
    if (timer_ != nullptr && ::SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != 0) {
      ::WaitForSingleObject(timer_, INFINITE);
    } else {
      ::Sleep(static_cast<DWORD>((units + 9999) / 10000));  // whole milliseconds, rounded up
    }
  }
}

}  // namespace estirpe::host::process
