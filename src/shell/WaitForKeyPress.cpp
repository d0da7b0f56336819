#include "graphics/BankMap.h"
#include "graphics/ShowScreenFile.h"
#include "input/Teclado.h"
#include "shell/Routines.h"

namespace estirpe::shell {

namespace {
constexpr std::uint8_t kNoKey = 128;
}

void WaitForKeyPress(Program& program) {
  platform::Machine& machine = program.machine;
  do {
    input::TECLADO(machine, input::kFirstHeldKey);
  } while (machine.Bank()[graphics::kFirstHeldKey] != kNoKey);
  input::TECLADO(machine, input::kRemoveHandler);
  for (int i = 0; i < 20; ++i) machine.ReadKey();
  while (machine.ReadKey().empty()) {
  }
  input::TECLADO(machine, input::kInstallHandler);
}

Screen GameToCome(Program& program) {
  program.shell.screenName = "T1";
  graphics::ShowScreenFile(program.machine, program.shell.screenName);
  program.machine.WriteColorSelect(
      static_cast<std::uint8_t>(program.machine.ReadColorSelect() | 0x3E));
  WaitForKeyPress(program);
  return Screen::kMenu;
}

Screen ScreenToCome(Program& program) {
  platform::Machine& machine = program.machine;
  do {
    input::TECLADO(machine, input::kFirstHeldKey);
  } while (machine.Bank()[graphics::kFirstHeldKey] != kNoKey);
  return Screen::kMenu;
}

}  // namespace estirpe::shell
