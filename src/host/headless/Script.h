#pragma once
// Scripts for headless runs: one command a line, read into timed actions.
//   wait N        N timer ticks pass while the program runs
//   down KEY      press and hold a key (a name such as ESC, A, 1, F1, UP, or a scan code #57)
//   up KEY        release it
//   type TEXT     each character pressed for one tick and released for one tick
//   shot FILE     the screen as a PNG
//   text FILE     the screen's characters appended to FILE
//   state FILE    the program's variables as JSON
// `#` starts a comment: at the start of a line, or after a blank and followed by one (but the
// text of `type` is the rest of its line exactly). Command names may be in capitals; lines end
// in LF, CR LF or CR; a UTF-8 byte-order mark at the start is skipped. A NUL byte is refused,
// and so is a line longer than kMaxScriptLine.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "host/inputs/Rereadable.h"

namespace estirpe::host::headless {

struct ScriptAction {
  enum class Kind { kWait, kKey, kText, kShot, kScreenText, kState, kType };
  Kind kind = Kind::kWait;
  int line = 0;
  Cycles cycles = 0;          // kWait
  std::uint8_t scanCode = 0;  // kKey
  bool down = false;          // kKey
  std::string argument;       // kText, kType: the characters; others: the file
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest line a script may have, in bytes, not counting its end: a `type` text lives on
// one line. A longer one is refused as soon as it passes the limit.
inline constexpr std::size_t kMaxScriptLine = 65536;

// A script as checked, not as held: it is read once to check every line and to learn what the
// program must know before it runs (the files it writes), and read again, a line at a time, by
// a cursor as the run goes. So its memory does not grow with its length.
class Script {
 public:
  Script();  // the empty script
  Script(std::string name, inputs::Rereadable source, std::vector<ScriptAction> outputs,
         int firstInputLine);
  Script(Script&&) noexcept;
  Script& operator=(Script&&) noexcept;
  ~Script();

  const std::string& Name() const { return name_; }
  // The commands that write files (shot, text, state): the first of each kind for each file, in
  // order.
  const std::vector<ScriptAction>& Commands() const { return outputs_; }
  // The files that its shot, text and state commands write, each once, in order.
  std::vector<std::string> OutputFiles() const;
  // The line of the first command that presses a key or types; 0 when none does.
  int FirstInputLine() const { return firstInputLine_; }
  // Every action, each `type` spelt out: for tests and short scripts.
  std::vector<ScriptAction> Actions() const;

 private:
  friend class ScriptCursor;
  std::string name_;
  std::unique_ptr<inputs::Rereadable> source_;  // null for the empty script
  std::vector<ScriptAction> outputs_;
  int firstInputLine_ = 0;
};

// Goes through a script's actions one at a time, reading its lines again from the start and
// spelling each `type` out as it comes to it: a key down (when a key types the character), its
// text, a tick, the key up, a tick. One cursor reads a script at a time: a new one starts over.
class ScriptCursor {
 public:
  explicit ScriptCursor(const Script& script);
  bool AtEnd() const { return !ahead_; }
  // The next action; nullopt at the end.
  std::optional<ScriptAction> Next();

 private:
  std::optional<ScriptAction> Fetch();

  const Script* script_;
  std::streambuf* input_ = nullptr;
  int line_ = 0;
  std::string text_;                       // the line last read
  std::vector<ScriptAction> lineActions_;  // what it holds
  std::size_t taken_ = 0;
  std::optional<ScriptAction> typing_;  // a `type` being spelt out
  std::size_t offset_ = 0;              // in it: the byte where the current character starts
  int phase_ = 0;                       // in it: which action of the character comes next
  std::optional<ScriptAction> ahead_;
};

// Reads and checks a whole script. Throws ScriptError naming the file and line for an unknown
// command or key, a missing or bad argument, a NUL byte or a line longer than kMaxScriptLine;
// what it quotes from the line is a short excerpt, shown escaped; and ScriptError when the file
// (or the copy kept of a pipe) cannot be read.
Script ParseScript(inputs::Rereadable source, const std::string& name);
// The same for a stream read once (a test's text, a page's), copied as it is read.
Script ParseScript(std::istream& input, const std::string& name);

// The scan code of a key name ("A", "1", "F1", "SPACE") or of "#N", N from 1 to 127.
std::optional<std::uint8_t> KeyByName(std::string_view name);

}  // namespace estirpe::host::headless
