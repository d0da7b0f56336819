#include <cstdlib>

#include "game/Game.h"
#include "game/Images.h"
#include "game/Wandering.h"

namespace estirpe::game {

namespace {

struct Beast {
  Image walkingRight;
  Image walkingLeft;
  std::int16_t food;       // units a clubbed beast gives
  std::int16_t woundNear;  // it wounds only when the columns differ by less than this
};

constexpr WanderRule kBeastRule{1, 134};
constexpr Beast kBigBeastKind{kBigBeastRight, kBigBeastLeft, 5, 4};
constexpr Beast kSmallBeastKind{kSmallBeast, kSmallBeast, 3, 3};

void DrawBeast(shell::Program& program, const Beast& beast, const WanderSlot& slot) {
  const Image& image = slot.dir == 0 ? beast.walkingRight : beast.walkingLeft;
  DrawXor(program, slot.row, slot.col, image.lines, image.words, image.offset);
}

void UpdateBeast(shell::Program& program, const Beast& beast, WanderSlot slot) {
  GameState& g = program.game;
  if (slot.row == 0) {
    if (WanderEnter(program, slot)) DrawBeast(program, beast, slot);
    return;
  }
  DrawBeast(program, beast, slot);
  WanderMove(program, slot, kBeastRule);
  g.boxRow = slot.row;
  g.boxCol = slot.col;
  g.boxHeight = beast.walkingRight.lines;
  g.boxWidth = static_cast<std::int16_t>(2 * beast.walkingRight.words);
  ClubHitTest(program);
  if (g.boxHit == 1) {
    slot.row = 0;
    g.food = SaturatingAdd(g.food, beast.food);
    DrawStatusLine(program);
    return;
  }
  TouchTest(program);
  if (g.boxHit == 1 && std::abs(slot.col - g.playerCol) < beast.woundNear) {
    slot.row = 0;
    PlayerHit(program);
    return;
  }
  DrawBeast(program, beast, slot);
}

}  // namespace

void UpdateBigBeast(shell::Program& program) {
  GameState& g = program.game;
  UpdateBeast(program, kBigBeastKind, {g.bigBeastRow, g.bigBeastCol, g.bigBeastDir, g.bigBeastDy});
}

void UpdateSmallBeast(shell::Program& program) {
  GameState& g = program.game;
  UpdateBeast(program, kSmallBeastKind,
              {g.smallBeastRow, g.smallBeastCol, g.smallBeastDir, g.smallBeastDy});
}

}  // namespace estirpe::game
