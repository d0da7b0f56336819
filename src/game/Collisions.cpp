#include "game/Game.h"
#include "game/Images.h"

namespace estirpe::game {

namespace {
constexpr std::int16_t kPlayerWidth = 10;   // bytes, also during the blow
constexpr std::int16_t kPlayerHeight = 43;  // lines
}  // namespace

void TouchTest(shell::Program& program) {
  GameState& g = program.game;
  g.boxHit = static_cast<std::int16_t>(g.playerCol - g.boxCol);
  if (g.boxHit < 0) {
    g.boxHit = static_cast<std::int16_t>(-g.boxHit - kPlayerWidth);
  } else {
    g.boxHit = static_cast<std::int16_t>(g.boxHit - g.boxWidth);
  }
  if (g.boxHit >= 0) {
    g.boxHit = 0;
    return;
  }
  g.boxHit = static_cast<std::int16_t>(g.playerRow - g.boxRow);
  if (g.boxHit < 0) {
    g.boxHit = static_cast<std::int16_t>(-g.boxHit - kPlayerHeight);
  } else {
    g.boxHit = static_cast<std::int16_t>(g.boxHit - g.boxHeight);
  }
  g.boxHit = g.boxHit < 0 ? 1 : 0;
}

void ClubHitTest(shell::Program& program) {
  GameState& g = program.game;
  platform::Machine& machine = program.machine;
  g.boxHit = 0;
  // A blow lands only while the striking image shows, and only on the side he faces.
  if (g.clubTimer < 4 || g.clubTimer > 5) return;
  if (g.facingLeft == 0 && g.boxCol < g.playerCol) return;
  if (g.facingLeft == 1 && g.boxCol > g.playerCol) return;
  TouchTest(program);
  if (g.boxHit == 0) return;
  DrawXor(program, g.boxRow, g.boxCol, kStar.lines, kStar.words, kStar.offset);
  machine.Tone(3400, 0.2);
  machine.Tone(3050, 0.2);
  machine.Delay(0.056);
  DrawXor(program, g.boxRow, g.boxCol, kStar.lines, kStar.words, kStar.offset);
  g.boxHit = 1;
}

void PlayerHit(shell::Program& program) {
  for (int i = 20; i <= 25; ++i) {
    for (int f = 1000; f >= 800; f -= i) program.machine.Tone(f, 0.1);
  }
  --program.game.lives;
  DrawStatusLine(program);
}

}  // namespace estirpe::game
