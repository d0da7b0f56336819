#pragma once
// The game's routines. Like the shell's, they talk through the program's state.

#include <cstdint>
#include <optional>
#include <string>

#include "shell/Program.h"

namespace estirpe::game {

// Sets up a game and plays it; returns the end of the game or the end of the program.
shell::Screen NewGame(shell::Program& program);
// The new game's set-up, up to the first frame.
void SetUpGame(shell::Program& program);
shell::Screen MainLoop(shell::Program& program);
// One frame of the main loop; the screen to enter next when the game is over.
std::optional<shell::Screen> PlayFrame(shell::Program& program);
// The colony's timers; returns true when the last woman has starved.
bool UpdateColony(shell::Program& program);

void UpdatePlayer(shell::Program& program);
void DrawCarriedWoman(shell::Program& program);

void UpdateWoman(shell::Program& program);
void UpdateLeavingChild(shell::Program& program);
void UpdateBigBeast(shell::Program& program);
void UpdateSmallBeast(shell::Program& program);
void UpdateFoodItem(shell::Program& program);

void TouchTest(shell::Program& program);
void ClubHitTest(shell::Program& program);
void PlayerHit(shell::Program& program);

void DrawStatusLine(shell::Program& program);
std::string TwoDigits(std::int16_t n);

// XOR-draws a bank image at a screen line and byte column (the same call erases it).
void DrawXor(shell::Program& program, std::int16_t row, std::int16_t col, std::int16_t lines,
             std::int16_t words, std::int16_t src);
// 16-bit counters stop at the end of their range instead of wrapping round.
std::int16_t SaturatingAdd(std::int16_t value, int amount);

}  // namespace estirpe::game
