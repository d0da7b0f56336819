#pragma once
// The program: its state, and the dispatch loop that runs one screen after another. Each
// screen returns the screen to enter next, so nothing recurses from screen to screen.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "game/GameState.h"
#include "platform/Machine.h"
#include "shell/DataTable.h"

namespace estirpe::shell {

enum class Screen { kMenu, kRedefine, kInstructions, kRecords, kGame, kEnd, kQuit };

const char* ScreenName(Screen screen);

// The shell's variables. The arrays keep the elements 1..6 of the program's own numbering.
struct ShellState {
  std::array<std::uint16_t, 7> keyAddr{};  // bank offsets of the action keys' table bytes
  std::uint16_t keyTableBase = 0;
  std::int16_t menuKey = 0;
  std::string musicString;
  std::string screenName;
};

struct RecordTable {
  std::array<std::int16_t, 7> recordScore{};
  std::array<std::string, 7> recordName;
};

// One game's entry, as it went into the table.
struct RecordEntry {
  std::int16_t score = 0;
  std::string name;
};

// keyAddr elements by name.
inline constexpr std::size_t kKeyUp = 1;
inline constexpr std::size_t kKeyDown = 2;
inline constexpr std::size_t kKeyLeft = 3;
inline constexpr std::size_t kKeyRight = 4;
inline constexpr std::size_t kKeyFire = 5;
inline constexpr std::size_t kKeyPause = 6;

struct Program {
  explicit Program(platform::Machine& machine) : machine(machine) {}

  platform::Machine& machine;
  DataTable data;
  ShellState shell;
  RecordTable records;
  game::GameState game;
  std::string playerName;
  Screen screen = Screen::kMenu;
  // Told each time a game's entry has gone into the record table, when set: that is where a
  // table kept between runs is written. It gets the entry alone, so that a file another run has
  // written meanwhile can take it in its place.
  std::function<void(const RecordEntry&)> recordEntered;
};

// Start-up, then screen after screen until the program quits.
void Run(Program& program);

}  // namespace estirpe::shell
