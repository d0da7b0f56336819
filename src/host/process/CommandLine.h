#pragma once
// What the program starts with: its arguments, as UTF-8 on every system, and on Windows the
// console of whoever started it.

#include <string>
#include <vector>

namespace estirpe::host::process {

// The program's arguments as UTF-8 text. POSIX: argv as given. Windows: the UTF-16 command
// line split as the C runtime splits it (CommandLineToArgvW), so that a name outside the ANSI
// code page (звук.wav) arrives whole; argv is not looked at there.
class Arguments {
 public:
  Arguments(int argc, char** argv);
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  int Count() const { return static_cast<int>(text_.size()); }
  // argv-like: Count() pointers to the texts, then a null one.
  char** Values() { return values_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> values_;
};

// Windows builds the program as a window program, so that a double click opens no console
// window. Started from a console, it writes its standard output and error there: it attaches
// to the parent's console and points at it every standard stream that is not already a file or
// a pipe (a redirected "> out.txt" stays the file), the console taking UTF-8 so that accents
// show. Its old code page is put back when this ends. On POSIX it does nothing.
class ParentConsole {
 public:
  ParentConsole();
  ~ParentConsole();
  ParentConsole(const ParentConsole&) = delete;
  ParentConsole& operator=(const ParentConsole&) = delete;

  // Whether what the program writes on its standard error reaches anyone: a console, a file or
  // a pipe. False on Windows for a program started with none (a double click, a shortcut).
  bool ErrorsReachSomeone() const { return errorsReach_; }

 private:
  bool errorsReach_ = true;
  // Windows: the console's output code page before, when it was changed.
  [[maybe_unused]] unsigned codePage_ = 0;
};

// Shows `text` to the player in a box of the system's own with the title `title`, and returns
// once it is closed; for a program whose errors reach no one. Windows only: elsewhere the
// standard error is always somewhere, and this does nothing.
void ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace estirpe::host::process
