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
// in LF, CR LF or CR; a UTF-8 byte-order mark at the start is skipped. A NUL byte is refused.

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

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

// A script as read: one action per command, a `type` kept as its text, so that a script
// takes little more memory than its own text.
class Script {
 public:
  Script() = default;
  Script(std::string name, std::vector<ScriptAction> commands)
      : name_(std::move(name)), commands_(std::move(commands)) {}

  const std::string& Name() const { return name_; }
  const std::vector<ScriptAction>& Commands() const { return commands_; }
  // The files that its shot, text and state commands write, each once, in order.
  std::vector<std::string> OutputFiles() const;
  // Every action, each `type` spelt out: for tests and short scripts.
  std::vector<ScriptAction> Actions() const;

 private:
  std::string name_;
  std::vector<ScriptAction> commands_;
};

// Goes through a script's actions one at a time, spelling each `type` out as it comes to it:
// a key down (when a key types the character), its text, a tick, the key up, a tick.
class ScriptCursor {
 public:
  explicit ScriptCursor(const Script& script) : script_(&script) {}
  bool AtEnd() const { return command_ >= script_->Commands().size(); }
  // The next action; nullopt at the end.
  std::optional<ScriptAction> Next();

 private:
  const Script* script_;
  std::size_t command_ = 0;
  std::size_t offset_ = 0;  // in a `type`: the byte where the current character starts
  int phase_ = 0;           // in a `type`: which action of the current character comes next
};

// Throws ScriptError naming the file and line for an unknown command or key, a missing or bad
// argument, or a NUL byte; what it quotes from the line is shown escaped.
Script ParseScript(std::istream& input, const std::string& name);

// The scan code of a key name ("A", "1", "F1", "SPACE") or of "#N", N from 1 to 127.
std::optional<std::uint8_t> KeyByName(std::string_view name);

}  // namespace estirpe::host::headless
