#include <algorithm>

#include "game/Game.h"
#include "game/Images.h"

namespace estirpe::game {

void UpdateLeavingChild(shell::Program& program) {
  GameState& g = program.game;
  if (g.leaverRow == 0) return;
  const auto drawChild = [&] {
    DrawXor(program, g.leaverRow, g.leaverCol, kLeavingChild.lines, kLeavingChild.words,
            kLeavingChild.offset);
  };
  drawChild();
  g.leaverRow = std::min<std::int16_t>(130, g.leaverRow + 3);
  --g.leaverCol;
  if (g.leaverCol < 0) {
    // Gone off the field to start a family of its own.
    g.leaverRow = 0;
    g.score = SaturatingAdd(g.score, 100);
    program.machine.Tone(1000, 0.4);
    program.machine.Tone(2000, 0.4);
    program.machine.Tone(1500, 0.4);
    return;
  }
  drawChild();
}

}  // namespace estirpe::game
