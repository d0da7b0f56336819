#include <cstdlib>
#include <string>

#include "game/Game.h"

namespace estirpe::game {

namespace {
constexpr int kLabelColour = 2;
constexpr int kNumberColour = 1;
}  // namespace

std::string TwoDigits(std::int16_t n) {
  const std::string digits = std::to_string(std::abs(static_cast<int>(n)));
  return digits.size() == 1 ? "0" + digits : digits.substr(0, 2);
}

void DrawStatusLine(shell::Program& program) {
  platform::Video& video = program.machine.Video();
  const GameState& g = program.game;
  const auto field = [&](const char* label, std::int16_t value) {
    video.SetGraphicsTextColor(kLabelColour);
    video.Print(label);
    video.SetGraphicsTextColor(kNumberColour);
    video.Print(TwoDigits(value));
  };
  video.SetGraphicsTextColor(kLabelColour);
  video.Locate(25, 1);
  field("MUJERES:", g.women);
  field(" HIJOS:", g.children);
  field(" COMIDA:", g.food);
  field(" VIDA:", g.lives);
}

}  // namespace estirpe::game
