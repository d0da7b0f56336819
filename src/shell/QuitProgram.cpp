#include "input/Teclado.h"
#include "shell/Routines.h"

namespace estirpe::shell {

void QuitProgram(Program& program) {
  WaitMusicDrained(program);
  input::TECLADO(program.machine, input::kRemoveHandler);
  platform::Video& video = program.machine.Video();
  video.SetTextMode(40);
  video.SetTextMode(80);
  video.ClearScreen();
  program.machine.Sync();
}

}  // namespace estirpe::shell
