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
  std::vector<ScriptAction> actions;
  try {
    actions = host::headless::ParseScript(text, "fuzz");
  } catch (const host::headless::ScriptError& error) {
    // The report names the script and the line.
    Expect(std::string(error.what()).rfind("fuzz:", 0) == 0);
    return 0;
  }
  int line = 1;
  for (const ScriptAction& action : actions) {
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
      case ScriptAction::Kind::kShot:
      case ScriptAction::Kind::kScreenText:
      case ScriptAction::Kind::kState:
        Expect(!action.argument.empty() && action.argument.front() != ' ' &&
               action.argument.back() != ' ');
        break;
    }
  }
  return 0;
}

}  // namespace estirpe::fuzz
