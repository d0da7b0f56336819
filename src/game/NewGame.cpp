#include "game/Game.h"
#include "game/Images.h"
#include "graphics/ShowScreenFile.h"

namespace estirpe::game {

void SetUpGame(shell::Program& program) {
  GameState& g = program.game;
  platform::Machine& machine = program.machine;
  g.lives = 3;
  g.score = 0;
  g.food = 0;
  g.children = 0;
  g.women = 0;
  program.shell.screenName = "T1";
  graphics::ShowScreenFile(machine, program.shell.screenName);
  // Palette 1, intensified, and yellow for pixel value 0 and the border.
  machine.WriteColorSelect(static_cast<std::uint8_t>(machine.ReadColorSelect() | 0x3E));
  g.playerRow = 80;
  g.playerCol = 20;
  g.playerOldRow = 80;
  g.playerOldCol = 20;
  g.playerFrame = 0;
  g.facingLeft = 0;
  g.playerSprite = PlayerImage(0, 0);
  DrawXor(program, 80, 20, kPlayerWalk.lines, kPlayerWalk.words, g.playerSprite);
  g.playerOldSprite = g.playerSprite;
  g.playerOldFrame = 0;
  g.clubTimer = 0;
  g.womanRow = 0;
  g.carrying = 0;
  g.bigBeastRow = 0;
  g.smallBeastRow = 0;
  g.foodItemRow = 0;
  g.leaverRow = 0;
  g.starveTimer = -100;
  g.birthTimer = 0;
  g.eatTimer = 0;
  g.leaveTimer = 0;
  DrawStatusLine(program);
}

shell::Screen NewGame(shell::Program& program) {
  SetUpGame(program);
  return MainLoop(program);
}

}  // namespace estirpe::game
