#include "game/Game.h"
#include "game/Images.h"
#include "game/Wandering.h"

namespace estirpe::game {

namespace {

constexpr WanderRule kWomanRule{2, 140};

std::int16_t WomanImage(const GameState& g) {
  return static_cast<std::int16_t>(kWoman.offset + kWomanImageBytes * (g.womanDir + g.womanFrame));
}

void DrawWoman(shell::Program& program) {
  const GameState& g = program.game;
  DrawXor(program, g.womanRow, g.womanCol, kWoman.lines, kWoman.words, WomanImage(g));
}

}  // namespace

void UpdateWoman(shell::Program& program) {
  GameState& g = program.game;
  const WanderSlot slot{g.womanRow, g.womanCol, g.womanDir, g.womanDy};
  if (g.womanRow == 0) {
    if (WanderEnter(program, slot)) {
      g.womanFrame = 0;
      DrawWoman(program);
    }
    return;
  }
  DrawWoman(program);
  WanderMove(program, slot, kWomanRule);
  g.womanFrame ^= 1;
  if (g.carrying == 0) {
    g.boxRow = g.womanRow;
    g.boxCol = g.womanCol;
    g.boxHeight = kWoman.lines;
    g.boxWidth = static_cast<std::int16_t>(2 * kWoman.words);
    ClubHitTest(program);
    if (g.boxHit == 1) {
      // Clubbed: she leaves the field and the player carries her from this frame on.
      g.womanRow = 0;
      g.carrying = 1;
      DrawCarriedWoman(program);
      return;
    }
  }
  DrawWoman(program);
}

}  // namespace estirpe::game
