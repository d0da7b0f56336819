#include "game/Game.h"
#include "game/Images.h"
#include "graphics/BankMap.h"
#include "shell/Routines.h"

namespace estirpe::game {

namespace {

constexpr std::int16_t kMaxChildren = 12;
constexpr std::uint16_t kEscByte = graphics::kKeyTable + 1;
constexpr double kFrameSeconds = 0.056;  // one change of the timer tick

bool Held(const shell::Program& program, std::uint16_t keyAddress) {
  return program.machine.Bank()[keyAddress] != 0;
}

}  // namespace

bool UpdateColony(shell::Program& program) {
  GameState& g = program.game;
  if (g.food == 0) {
    ++g.starveTimer;
    if (g.starveTimer > 60) {
      g.starveTimer = 0;
      --g.women;
      if (g.women < 0) return true;
      DrawStatusLine(program);
    }
  } else {
    g.eatTimer = SaturatingAdd(g.eatTimer, g.women + g.children);
    if (g.eatTimer > 60) {
      g.eatTimer = 0;
      --g.food;
      DrawStatusLine(program);
    }
  }
  if (g.women != 0) {
    g.birthTimer = SaturatingAdd(g.birthTimer, g.women);
    if (g.birthTimer > 250) {
      g.birthTimer = 0;
      if (g.children < kMaxChildren) {
        ++g.children;
        DrawStatusLine(program);
      }
    }
  }
  if (g.children != 0) {
    g.leaveTimer = SaturatingAdd(g.leaveTimer, 1);
    if (g.leaveTimer > 200 && g.leaverRow == 0) {
      g.leaveTimer = 0;
      --g.children;
      DrawStatusLine(program);
      g.leaverRow = 50;
      g.leaverCol = 64;
      DrawXor(program, g.leaverRow, g.leaverCol, kLeavingChild.lines, kLeavingChild.words,
              kLeavingChild.offset);
    }
  }
  return false;
}

std::optional<shell::Screen> PlayFrame(shell::Program& program) {
  GameState& g = program.game;
  if (UpdateColony(program)) return shell::Screen::kEnd;
  UpdatePlayer(program);
  if (g.lives < 1) return shell::Screen::kEnd;
  UpdateWoman(program);
  UpdateLeavingChild(program);
  UpdateBigBeast(program);
  UpdateSmallBeast(program);
  UpdateFoodItem(program);
  if (Held(program, kEscByte)) return shell::Screen::kQuit;
  program.machine.Delay(kFrameSeconds);
  while (Held(program, program.shell.keyAddr[shell::kKeyPause])) shell::WaitForKeyPress(program);
  return std::nullopt;
}

shell::Screen MainLoop(shell::Program& program) {
  for (;;) {
    if (const auto next = PlayFrame(program)) return *next;
  }
}

}  // namespace estirpe::game
