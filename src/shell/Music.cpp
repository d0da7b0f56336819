#include "shell/Routines.h"

namespace estirpe::shell {

void MusicRestart(Program& program) {
  program.data.Restore(kMusicItem);
}

void MusicRefill(Program& program) {
  program.shell.musicString = program.data.Read();
  if (program.shell.musicString == "*") {
    MusicRestart(program);
    program.shell.musicString = program.data.Read();
  }
  program.machine.Play(program.shell.musicString);
}

void WaitMusicDrained(Program& program) {
  while (program.machine.QueuedNotes() != 0) {
  }
}

}  // namespace estirpe::shell
