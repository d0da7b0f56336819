// A program that shows what it was started with, for the runner's own tests:
//   arguments A B ...   each argument on a line of its own, as its UTF-8 bytes
//   folder              the folder it runs in
//   variable NAME       the variable's value, or "(unset)"
//   echo                standard input copied to standard output
//   read N              the first N bytes of standard input copied out, the rest left unread
//   exit N OUT ERR      OUT on standard output, ERR on standard error, and exit status N
//   sleep               ten minutes of nothing

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// The arguments as UTF-8, whatever the system hands to main.
std::vector<std::string> Arguments(int count, char** given) {
#ifdef _WIN32
  static_cast<void>(count);
  static_cast<void>(given);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  int wideCount = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &wideCount);
  std::vector<std::string> arguments;
  for (int i = 0; i < wideCount; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating NUL
    arguments.push_back(text);
  }
  ::LocalFree(wide);
  return arguments;
#else
  return {given, given + count};
#endif
}

void Put(const std::string& text, std::FILE* stream = stdout) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

int Show(const std::vector<std::string>& arguments) {
  const std::string what = arguments.size() > 1 ? arguments[1] : "";
  if (what == "arguments") {
    for (std::size_t i = 2; i < arguments.size(); ++i) Put(arguments[i] + "\n");
  } else if (what == "folder") {
    const std::u8string folder = std::filesystem::current_path().u8string();
    Put(std::string(folder.begin(), folder.end()) + "\n");
  } else if (what == "variable" && arguments.size() == 3) {
    const char* value = std::getenv(arguments[2].c_str());
    Put(value != nullptr ? std::string(value) + "\n" : "(unset)\n");
  } else if (what == "echo" || (what == "read" && arguments.size() == 3)) {
    long left = what == "read" ? std::stol(arguments[2]) : -1;
    for (int c = 0; left != 0 && (c = std::getchar()) != EOF; --left) std::putchar(c);
  } else if (what == "exit" && arguments.size() == 5) {
    Put(arguments[3]);
    std::fflush(stdout);  // before the error, for a test that takes both as one stream
    Put(arguments[4], stderr);
    return std::stoi(arguments[2]);
  } else if (what == "sleep") {
    std::this_thread::sleep_for(std::chrono::minutes(10));
  } else {
    Put("estirpe_process_probe: what to show?\n", stderr);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int count, char** given) {
  try {
    return Show(Arguments(count, given));
  } catch (const std::exception& error) {  // a number that is none
    Put(std::string("estirpe_process_probe: ") + error.what() + "\n", stderr);
    return 2;
  }
}
