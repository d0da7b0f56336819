#include "graphics/BankMap.h"
#include "input/Teclado.h"
#include "shell/Routines.h"

namespace estirpe::shell {

namespace {
constexpr std::uint8_t kNoKey = 128;
}

void WaitForAllKeysReleased(Program& program) {
  do {
    input::TECLADO(program.machine, input::kFirstHeldKey);
  } while (program.machine.Bank()[graphics::kFirstHeldKey] != kNoKey);
}

void WaitForKeyPress(Program& program) {
  platform::Machine& machine = program.machine;
  WaitForAllKeysReleased(program);
  input::TECLADO(machine, input::kRemoveHandler);
  for (int i = 0; i < 20; ++i) machine.ReadKey();
  while (machine.ReadKey().empty()) {
  }
  input::TECLADO(machine, input::kInstallHandler);
}

}  // namespace estirpe::shell
