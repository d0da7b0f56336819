#include <algorithm>

#include "game/Game.h"
#include "game/Images.h"

namespace estirpe::game {

namespace {

constexpr std::int16_t kTopRow = 56;
constexpr std::int16_t kBottomRow = 140;
constexpr std::int16_t kLeftCol = 2;
constexpr std::int16_t kRightCol = 67;
constexpr std::int16_t kSwingFrames = 8;

bool Held(const shell::Program& program, std::size_t key) {
  return program.machine.Bank()[program.shell.keyAddr[key]] != 0;
}

// The player's image for a frame: frame 3 is wider and stands two lines higher.
void DrawPlayer(shell::Program& program, std::int16_t row, std::int16_t col, std::int16_t frame,
                std::int16_t sprite) {
  if (frame < 3) {
    DrawXor(program, row, col, kPlayerWalk.lines, kPlayerWalk.words, sprite);
  } else {
    DrawXor(program, static_cast<std::int16_t>(row - 2), col, kPlayerBlow.lines, kPlayerBlow.words,
            sprite);
  }
}

void ReadDirectionAndFireKeys(shell::Program& program) {
  GameState& g = program.game;
  if (Held(program, shell::kKeyUp)) {
    g.playerMoved = 1;
    g.playerRow = std::max<std::int16_t>(kTopRow, g.playerRow - 4);
  }
  if (Held(program, shell::kKeyDown)) {
    g.playerMoved = 1;
    g.playerRow = std::min<std::int16_t>(kBottomRow, g.playerRow + 4);
  }
  if (Held(program, shell::kKeyLeft)) {
    g.playerMoved = 1;
    g.facingLeft = 1;
    g.playerCol = std::max<std::int16_t>(kLeftCol, g.playerCol - 1);
  }
  if (Held(program, shell::kKeyRight)) {
    g.playerMoved = 1;
    g.facingLeft = 0;
    g.playerCol = std::min<std::int16_t>(kRightCol, g.playerCol + 1);
  }
  if (Held(program, shell::kKeyFire)) g.clubTimer = kSwingFrames;
}

}  // namespace

void UpdatePlayer(shell::Program& program) {
  GameState& g = program.game;
  platform::Machine& machine = program.machine;
  g.playerMoved = 0;
  if (g.clubTimer == 0) ReadDirectionAndFireKeys(program);
  if (g.clubTimer != 0) {
    g.playerMoved = 0;
    --g.clubTimer;
    machine.Tone(g.clubTimer * 10 + 120, 0.1);  // the swing's falling whoosh
  }
  if (g.clubTimer == 1) {
    g.playerFrame = 0;
  } else if (g.clubTimer == 3 || g.clubTimer == 7) {
    g.playerFrame = 2;
  } else if (g.clubTimer == 5) {
    g.playerFrame = 3;
  }
  if (g.playerMoved == 1) g.playerFrame ^= 1;
  DrawPlayer(program, g.playerOldRow, g.playerOldCol, g.playerOldFrame, g.playerOldSprite);
  if (g.carrying == 1) {
    DrawXor(program, g.carriedRow, g.carriedCol, kCarriedRight.lines, kCarriedRight.words,
            g.carriedSprite);
  }
  // At the cave, a carried woman joins the colony.
  if (g.carrying == 1 && g.playerRow < 57 && g.playerCol > 60) {
    g.women = SaturatingAdd(g.women, 1);
    g.carrying = 0;
    machine.Tone(1000, 0.2);
    machine.Tone(2000, 0.3);
    g.score = SaturatingAdd(g.score, 15);
    DrawStatusLine(program);
  }
  g.playerSprite = PlayerImage(g.playerFrame, g.facingLeft);
  DrawPlayer(program, g.playerRow, g.playerCol, g.playerFrame, g.playerSprite);
  if (g.carrying == 1) DrawCarriedWoman(program);
  g.playerOldRow = g.playerRow;
  g.playerOldCol = g.playerCol;
  g.playerOldFrame = g.playerFrame;
  g.playerOldSprite = g.playerSprite;
}

void DrawCarriedWoman(shell::Program& program) {
  GameState& g = program.game;
  g.carriedRow = static_cast<std::int16_t>(g.playerRow + 25);
  if (g.facingLeft == 1) {
    g.carriedSprite = kCarriedLeft.offset;
    g.carriedCol = static_cast<std::int16_t>(g.playerCol + 7);
  } else {
    g.carriedSprite = kCarriedRight.offset;
    g.carriedCol = static_cast<std::int16_t>(g.playerCol - 11);
  }
  g.carriedCol = std::clamp<std::int16_t>(g.carriedCol, 0, 65);
  DrawXor(program, g.carriedRow, g.carriedCol, kCarriedRight.lines, kCarriedRight.words,
          g.carriedSprite);
}

}  // namespace estirpe::game
