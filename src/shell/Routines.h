#pragma once
// The shell's routines. They talk through the program's state, as the game's routines do.

#include "shell/Program.h"

namespace estirpe::shell {

void Startup(Program& program);
Screen MainMenu(Program& program);
void ShowTitle(Program& program);
void QuitProgram(Program& program);
void WaitForKeyPress(Program& program);

void MusicRestart(Program& program);
void MusicRefill(Program& program);
void WaitMusicDrained(Program& program);

// Screens still to come: they wait until every key is released and go back to the menu.
Screen ScreenToCome(Program& program);

}  // namespace estirpe::shell
