#include <cmath>

#include "game/Game.h"
#include "game/Images.h"

namespace estirpe::game {

void UpdateFoodItem(shell::Program& program) {
  GameState& g = program.game;
  platform::Machine& machine = program.machine;
  const auto drawItem = [&] {
    DrawXor(program, g.foodItemRow, g.foodItemCol, kFoodItem.lines, kFoodItem.words,
            kFoodItem.offset);
  };
  if (g.foodItemRow == 0) {
    if (!(machine.Rnd() > 0.9)) return;
    g.foodItemRow = static_cast<std::int16_t>(std::floor(90 * machine.Rnd()) + 56);
    g.foodItemCol = static_cast<std::int16_t>(std::floor(71 * machine.Rnd()));
    drawItem();
    return;
  }
  g.boxRow = g.foodItemRow;
  g.boxCol = g.foodItemCol;
  g.boxHeight = kFoodItem.lines;
  g.boxWidth = static_cast<std::int16_t>(2 * kFoodItem.words);
  TouchTest(program);
  if (g.boxHit == 1) {
    machine.Tone(1000, 0.1);
    machine.Tone(1500, 0.1);
    drawItem();
    g.food = SaturatingAdd(g.food, 2);
    DrawStatusLine(program);
    g.foodItemRow = 0;
  }
}

}  // namespace estirpe::game
