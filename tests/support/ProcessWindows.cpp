// Starting a program on Windows: CreateProcessW with a command line quoted as the C runtime
// splits it, a Unicode environment block, and inheritable handles for the standard streams,
// which the program alone inherits.

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>

#include "support/Process.h"

namespace estirpe::testing {
namespace {

namespace fs = std::filesystem;

std::system_error LastError(const std::string& what) {
  return std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// One handle, closed when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Close() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) throw std::invalid_argument("not UTF-8: " + text);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
  return wide;
}

// One argument as the Microsoft C runtime reads it back: quoted when it is empty or holds blanks
// or quotes; inside quotes, the backslashes before a quote, and before the closing one, doubled.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The variable's name in "NAME=value"; the hidden ones for each drive's folder are "=C:=C:\x".
std::wstring NameOf(const std::wstring& entry) {
  return entry.substr(0, entry.find(L'=', 1));
}

// This process's environment with the changes, as a block of sorted "NAME=value\0" and a "\0".
std::wstring EnvironmentBlock(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> wideChanges;
  for (const auto& [name, value] : changes) {
    wideChanges.emplace_back(Wide(name), value ? std::optional(Wide(*value)) : std::nullopt);
  }
  std::vector<std::wstring> entries;
  if (wchar_t* strings = ::GetEnvironmentStringsW(); strings != nullptr) {
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      const std::wstring text = entry;
      const std::wstring name = NameOf(text);
      if (std::none_of(wideChanges.begin(), wideChanges.end(),
                       [&](const auto& change) { return SameName(change.first, name); })) {
        entries.push_back(text);
      }
    }
    ::FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : wideChanges) {
    if (value) entries.push_back(name + L"=" + *value);
  }
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    const std::wstring x = NameOf(a), y = NameOf(b);
    return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                  static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  if (entries.empty()) block += L'\0';
  return block + L'\0';
}

// A pipe, reading end first; neither end passes into a program until made inheritable.
std::pair<Handle, Handle> Pipe() {
  HANDLE read = nullptr, write = nullptr;
  if (!::CreatePipe(&read, &write, nullptr, 0)) throw LastError("CreatePipe");
  return {Handle(read), Handle(write)};
}

void Inheritable(const Handle& handle) {
  if (!::SetHandleInformation(handle.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    throw LastError("SetHandleInformation");
  }
}

Handle Open(const fs::path& path, bool writing) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE handle = ::CreateFileW(
      path.wstring().c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
      writing && path != "NUL" ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw LastError("cannot open " + path.string());
  return Handle(handle);
}

void Feed(Handle end, const std::string& bytes, bool endless) {
  bool open = true;
  do {
    for (std::size_t done = 0; open && done < bytes.size();) {
      DWORD wrote = 0;
      const DWORD most = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
      open = ::WriteFile(end.Get(), bytes.data() + done, most, &wrote, nullptr) != 0;
      done += wrote;
    }
  } while (open && endless);
}

void Drain(Handle end, std::string& text) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(end.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
  }
}

bool NamesAFolder(const std::string& program) {
  return program.find_first_of("/\\") != std::string::npos;
}

}  // namespace

struct Running::System {
  Handle process;
  std::thread writer;
  std::thread outReader;
  std::thread errReader;
  std::string out;
  std::string err;

  Result Ended() {
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    process.Close();
    for (std::thread* thread : {&writer, &outReader, &errReader}) {
      if (thread->joinable()) thread->join();
    }
    Result result;
    result.status = static_cast<int>(code);
    result.out = std::move(out);
    result.err = std::move(err);
    return result;
  }
};

Running::Running(const Command& command) : system_(std::make_unique<System>()) {
  if (command.arguments.empty()) throw std::invalid_argument("no program to run");
  if (command.out.to == Output::To::SameAsOut) {
    throw std::invalid_argument("the output cannot go where the output goes");
  }
  if (!command.descriptors.empty()) {
    throw std::invalid_argument("descriptors are passed on POSIX only");
  }
  Handle inChild, outChild, errChild;  // the program's ends
  Handle inEnd, outEnd, errEnd;        // this process's
  switch (command.in.from) {
    case Input::From::Nothing:
      inChild = Open("NUL", false);
      break;
    case Input::From::File:
      inChild = Open(command.in.file, false);
      break;
    case Input::From::Bytes:
    case Input::From::Endless:
      std::tie(inChild, inEnd) = Pipe();
      Inheritable(inChild);
      break;
  }
  const auto direct = [](const Output& output, Handle& ours, Handle& theirs) {
    switch (output.to) {
      case Output::To::Captured:
        std::tie(ours, theirs) = Pipe();
        Inheritable(theirs);
        break;
      case Output::To::Discarded:
        theirs = Open("NUL", true);
        break;
      case Output::To::File:
        theirs = Open(output.file, true);
        break;
      case Output::To::SameAsOut:  // the output's handle itself, below
      case Output::To::Closed:
        break;
    }
  };
  direct(command.out, outEnd, outChild);
  direct(command.err, errEnd, errChild);
  const HANDLE errHandle =
      command.err.to == Output::To::SameAsOut ? outChild.Get() : errChild.Get();

  // Only these handles pass into the program, even if another thread starts one at the same time.
  std::vector<HANDLE> inherited;
  for (const HANDLE handle : {inChild.Get(), outChild.Get(), errHandle}) {
    if (handle != nullptr &&
        std::find(inherited.begin(), inherited.end(), handle) == inherited.end()) {
      inherited.push_back(handle);
    }
  }
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> listMemory(size);
  const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    throw LastError("InitializeProcThreadAttributeList");
  }
  const std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>,
                        decltype(&::DeleteProcThreadAttributeList)>
      listKept(list, &::DeleteProcThreadAttributeList);
  if (!inherited.empty() &&
      !::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
    throw LastError("UpdateProcThreadAttribute");
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inChild.Get();
  startup.StartupInfo.hStdOutput = outChild.Get();
  startup.StartupInfo.hStdError = errHandle;
  startup.lpAttributeList = list;

  std::wstring line;
  for (std::size_t i = 0; i < command.arguments.size(); ++i) {
    const std::string& argument = command.arguments[i];
    const std::wstring wide = i == 0 && NamesAFolder(argument)
                                  ? fs::absolute(fs::path(Wide(argument))).wstring()
                                  : Wide(argument);
    line += (i == 0 ? L"" : L" ") + Quoted(wide);
  }
  std::wstring environment = EnvironmentBlock(command.environment);
  const std::wstring folder =
      command.folder.empty() ? std::wstring() : fs::absolute(command.folder).wstring();
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(
          nullptr, line.data(), nullptr, nullptr, TRUE,
          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
          environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo,
          &started)) {
    throw LastError("cannot start " + command.arguments[0]);
  }
  ::CloseHandle(started.hThread);
  system_->process = Handle(started.hProcess);
  // The program's ends close here, so that its ending ends the pipes.
  inChild.Close();
  outChild.Close();
  errChild.Close();
  if (inEnd) {
    system_->writer = std::thread(Feed, std::move(inEnd), command.in.bytes,
                                  command.in.from == Input::From::Endless);
  }
  if (outEnd) system_->outReader = std::thread(Drain, std::move(outEnd), std::ref(system_->out));
  if (errEnd) system_->errReader = std::thread(Drain, std::move(errEnd), std::ref(system_->err));
}

Running::~Running() {
  if (system_->process) {
    // Wine may let a terminate of a program that is still starting go unheeded: it is asked
    // again until the program has ended.
    for (;;) {
      ::TerminateProcess(system_->process.Get(), 1);
      if (::WaitForSingleObject(system_->process.Get(), 1000) != WAIT_TIMEOUT) break;
    }
    system_->Ended();
  }
}

std::optional<Result> Running::Wait(std::chrono::milliseconds most) {
  if (!system_->process) throw std::logic_error("waited for a program already ended");
  const DWORD milliseconds =
      static_cast<DWORD>(std::clamp<long long>(most.count(), 0, INFINITE - 1));
  if (::WaitForSingleObject(system_->process.Get(), milliseconds) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  return system_->Ended();
}

Result Running::Wait() {
  if (!system_->process) throw std::logic_error("waited for a program already ended");
  ::WaitForSingleObject(system_->process.Get(), INFINITE);
  return system_->Ended();
}

void Running::Signal(int) const {
  throw std::logic_error("Windows has no signals to send");
}

std::optional<fs::path> FindOnPath(const std::string& name) {
  const auto variable = [](const wchar_t* which, const wchar_t* otherwise) {
    const DWORD size = ::GetEnvironmentVariableW(which, nullptr, 0);
    if (size == 0) return std::wstring(otherwise);
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(which, value.data(), size));
    return value;
  };
  const auto split = [](const std::wstring& text) {
    std::vector<std::wstring> parts;
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t end = std::min(text.find(L';', at), text.size());
      if (end > at) parts.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return parts;
  };
  // As a command is found: the name as it is, or with one of the endings that run.
  std::vector<std::wstring> endings = {L""};
  if (fs::path(Wide(name)).extension().empty()) {
    for (const std::wstring& ending : split(variable(L"PATHEXT", L".COM;.EXE;.BAT;.CMD"))) {
      endings.push_back(ending);
    }
  }
  const auto found = [&](const fs::path& stem) -> std::optional<fs::path> {
    for (const std::wstring& ending : endings) {
      fs::path candidate = stem;
      candidate += ending;
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
  };
  if (NamesAFolder(name)) return found(fs::path(Wide(name)));
  for (const std::wstring& folder : split(variable(L"PATH", L""))) {
    if (auto program = found(fs::path(folder) / Wide(name))) return program;
  }
  return std::nullopt;
}

}  // namespace estirpe::testing
