#pragma once
// The end of a lost game: the score, a new record holder's name, and the record table.

#include "shell/Program.h"

namespace estirpe::game {

// Shows the end screen, takes a new record's name, enters the game into the record table
// and returns the main menu.
shell::Screen EndOfGame(shell::Program& program);

}  // namespace estirpe::game
