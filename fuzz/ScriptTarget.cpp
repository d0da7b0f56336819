#include <cstdlib>
#include <sstream>
#include <string>

#include "Targets.h"
#include "host/headless/Script.h"

namespace estirpe::fuzz {

namespace {

void Expect(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int Script(const std::uint8_t* data, std::size_t size) {
  using host::headless::ScriptAction;
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  host::headless::Script script;
  try {
    script = host::headless::ParseScript(text, "fuzz");
  } catch (const host::headless::ScriptError& error) {
    // The report names the script and the line, and shows nothing unprintable.
    const std::string report = error.what();
    Expect(report.rfind("fuzz:", 0) == 0);
    for (const char c : report) Expect(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    return 0;
  }
  int line = 1;
  host::headless::ScriptCursor cursor(script);
  while (const auto next = cursor.Next()) {
    const ScriptAction& action = *next;
    Expect(action.line >= line);
    line = action.line;
    switch (action.kind) {
      case ScriptAction::Kind::kWait:
        Expect(action.cycles >= 0 && action.cycles <= 100'000'000 * host::kCyclesPerTick);
        break;
      case ScriptAction::Kind::kKey:
        Expect(action.scanCode >= 1 && action.scanCode <= 127);
        break;
      case ScriptAction::Kind::kText:
        Expect(!action.argument.empty());
        break;
      case ScriptAction::Kind::kType:  // the cursor spells each one out
        std::abort();
      case ScriptAction::Kind::kShot:
      case ScriptAction::Kind::kScreenText:
      case ScriptAction::Kind::kState:
        Expect(!action.argument.empty() && action.argument.front() != ' ' &&
               action.argument.back() != ' ' && action.argument.find('\0') == std::string::npos);
        break;
    }
  }
  return 0;
}

}  // namespace estirpe::fuzz
