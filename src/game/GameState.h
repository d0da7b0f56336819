#pragma once
// Everything a game knows, under the names the game's routines use. A new game sets what
// it relies on; the rest is written before it is read.

#include <cstdint>

namespace estirpe::game {

struct GameState {
  // Colony and score.
  std::int16_t women = 0;
  std::int16_t children = 0;
  std::int16_t food = 0;
  std::int16_t lives = 0;
  std::int16_t score = 0;
  // Colony timers.
  std::int16_t starveTimer = 0;
  std::int16_t eatTimer = 0;
  std::int16_t birthTimer = 0;
  std::int16_t leaveTimer = 0;
  // The player.
  std::int16_t playerRow = 0;
  std::int16_t playerCol = 0;
  std::int16_t facingLeft = 0;
  std::int16_t playerFrame = 0;
  std::int16_t playerSprite = 0;
  std::int16_t playerOldRow = 0;
  std::int16_t playerOldCol = 0;
  std::int16_t playerOldFrame = 0;
  std::int16_t playerOldSprite = 0;
  std::int16_t playerMoved = 0;
  std::int16_t clubTimer = 0;
  // The carried woman.
  std::int16_t carrying = 0;
  std::int16_t carriedRow = 0;
  std::int16_t carriedCol = 0;
  std::int16_t carriedSprite = 0;
  // The child leaving the cave.
  std::int16_t leaverRow = 0;
  std::int16_t leaverCol = 0;
  // The wandering woman.
  std::int16_t womanRow = 0;
  std::int16_t womanCol = 0;
  std::int16_t womanDir = 0;
  std::int16_t womanDy = 0;
  std::int16_t womanFrame = 0;
  // The beasts.
  std::int16_t bigBeastRow = 0;
  std::int16_t bigBeastCol = 0;
  std::int16_t bigBeastDir = 0;
  std::int16_t bigBeastDy = 0;
  std::int16_t smallBeastRow = 0;
  std::int16_t smallBeastCol = 0;
  std::int16_t smallBeastDir = 0;
  std::int16_t smallBeastDy = 0;
  // The food item.
  std::int16_t foodItemRow = 0;
  std::int16_t foodItemCol = 0;
  // The collision box and its answer.
  std::int16_t boxRow = 0;
  std::int16_t boxCol = 0;
  std::int16_t boxHeight = 0;
  std::int16_t boxWidth = 0;
  std::int16_t boxHit = 0;
};

}  // namespace estirpe::game
