#include <algorithm>

#include "game/Game.h"
#include "graphics/Blitter.h"

namespace estirpe::game {

void DrawXor(shell::Program& program, std::int16_t row, std::int16_t col, std::int16_t lines,
             std::int16_t words, std::int16_t src) {
  graphics::WINXOR(program.machine.Bank(), program.machine.Video().Memory(), row, col, lines, words,
                   src);
}

std::int16_t SaturatingAdd(std::int16_t value, int amount) {
  return static_cast<std::int16_t>(std::clamp(value + amount, -32768, 32767));
}

}  // namespace estirpe::game
