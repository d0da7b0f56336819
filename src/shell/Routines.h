#pragma once
// The shell's routines. They talk through the program's state, as the game's routines do.

#include <string_view>

#include "shell/Program.h"

namespace estirpe::shell {

void Startup(Program& program);
Screen MainMenu(Program& program);
void ShowTitle(Program& program);
void QuitProgram(Program& program);
// Polls the key table until no key is held.
void WaitForAllKeysReleased(Program& program);
void WaitForKeyPress(Program& program);

void MusicRestart(Program& program);
void MusicRefill(Program& program);
void WaitMusicDrained(Program& program);

Screen KeyRedefinition(Program& program);
Screen Instructions(Program& program);
// The column where an instruction line starts, so that it stands centred on the screen.
int InstructionColumn(std::string_view line);
Screen RecordTableScreen(Program& program);
// Carries the game's score and player's name into the record table, best first.
void InsertRecord(Program& program);
// The same rule for any table: true when the entry went in. `score` and `name` are left holding
// what was carried out past the last place (or the entry itself when it did not go in).
bool CarryIntoTable(RecordTable& records, std::int16_t& score, std::string& name);

}  // namespace estirpe::shell
