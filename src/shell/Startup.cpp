#include "graphics/BankMap.h"
#include "graphics/Desscr.h"
#include "graphics/LoadImageFile.h"
#include "input/Teclado.h"
#include "shell/Routines.h"

namespace estirpe::shell {

void Startup(Program& program) {
  platform::Machine& machine = program.machine;
  graphics::LoadImageFile(machine, "TECLAINT.BIN", graphics::kKeyboardHandler);
  graphics::LoadImageFile(machine, ".\\T3.CMP", graphics::kPackedFileBuffer);
  graphics::DESSCR(machine.Bank(), graphics::kPackedFileBuffer, graphics::kLineOffsetTable);
  machine.Video().SetTextMode(40);
  // Keys typed before the program was ready are thrown away.
  while (!machine.ReadKey().empty()) {
  }
  input::TECLADO(machine, input::kInstallHandler);
  program.shell.keyTableBase = graphics::kKeyTable;
  program.data.Restore(kKeyCountItem);
  const int keys = program.data.ReadNumber();
  for (int i = 1; i <= keys; ++i) {
    program.shell.keyAddr.at(static_cast<std::size_t>(i)) =
        static_cast<std::uint16_t>(program.shell.keyTableBase + program.data.ReadNumber());
  }
}

}  // namespace estirpe::shell
