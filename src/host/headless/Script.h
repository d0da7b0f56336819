#pragma once
// Scripts for headless runs: one command a line, read into timed actions.
//   wait N        N timer ticks pass while the program runs
//   down KEY      press and hold a key (scan code 1..127 or a name such as ESC, A, F1, UP)
//   up KEY        release it
//   type TEXT     each character pressed for one tick and released for one tick
//   shot FILE     the screen as a PNG
//   text FILE     the screen's characters appended to FILE
//   state FILE    the program's variables as JSON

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
  enum class Kind { kWait, kKey, kText, kShot, kScreenText, kState };
  Kind kind = Kind::kWait;
  int line = 0;
  Cycles cycles = 0;          // kWait
  std::uint8_t scanCode = 0;  // kKey
  bool down = false;          // kKey
  std::string argument;       // kText: the characters; others: the file
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScriptError naming the line for an unknown command, key or a missing argument.
std::vector<ScriptAction> ParseScript(std::istream& input, const std::string& name);

// The scan code of a key name or number, if it is one.
std::optional<std::uint8_t> KeyByName(std::string_view name);

}  // namespace estirpe::host::headless
