// The player's moves on his grid, the club swing and the delivery at the cave.

#include "game/Images.h"
#include "support/GameFixture.h"

namespace estirpe::game {
namespace {

using PlayerTest = testing::GameFixture;

TEST_F(PlayerTest, DirectionKeysInTheirOrderWithTheClamps) {
  struct Case {
    std::int16_t row, col;
    std::vector<std::size_t> keys;
    std::int16_t newRow, newCol, facingLeft;
  };
  const Case cases[] = {
      {56, 20, {shell::kKeyUp, shell::kKeyDown}, 60, 20, 0},  // up is clamped first
      {140, 20, {shell::kKeyUp, shell::kKeyDown}, 140, 20, 0},
      {80, 20, {shell::kKeyLeft, shell::kKeyRight}, 80, 20, 0},
      {80, 2, {shell::kKeyLeft, shell::kKeyRight}, 80, 3, 0},
      {80, 67, {shell::kKeyRight}, 80, 67, 0},
      {80, 2, {shell::kKeyLeft}, 80, 2, 1},
      {56, 30, {shell::kKeyUp, shell::kKeyLeft}, 56, 29, 1},
  };
  for (const Case& c : cases) {
    g.playerRow = c.row;
    g.playerCol = c.col;
    g.playerFrame = 0;
    for (const auto key : c.keys) Hold(key);
    UpdatePlayer(program);
    for (const auto key : c.keys) Hold(key, false);
    EXPECT_EQ(g.playerRow, c.newRow) << c.row << "," << c.col;
    EXPECT_EQ(g.playerCol, c.newCol) << c.row << "," << c.col;
    EXPECT_EQ(g.facingLeft, c.facingLeft) << c.row << "," << c.col;
    EXPECT_EQ(g.playerFrame, 1) << "walking frames alternate, even against an edge";
  }
}

TEST_F(PlayerTest, TheSwingsEightFramesWithTheirTonesAndImages) {
  Hold(shell::kKeyFire);
  Hold(shell::kKeyRight);
  const std::int16_t timers[] = {7, 6, 5, 4, 3, 2, 1, 0};
  const std::int16_t frames[] = {2, 2, 3, 3, 2, 2, 0, 0};
  for (int i = 0; i < 8; ++i) {
    UpdatePlayer(program);
    if (i == 0) Hold(shell::kKeyRight, false);
    EXPECT_EQ(g.clubTimer, timers[i]) << i;
    EXPECT_EQ(g.playerFrame, frames[i]) << i;
    EXPECT_EQ(g.playerSprite, PlayerImage(frames[i], 0)) << i;
    EXPECT_EQ(host.sounds.back().frequency, 120 + 10 * timers[i]) << i;
    EXPECT_EQ(host.sounds.back().soundSteps, 3);
  }
  EXPECT_EQ(g.playerCol, 21);  // the move of the first frame was made
  UpdatePlayer(program);       // fire still held: the next swing starts at once
  EXPECT_EQ(g.clubTimer, 7);
}

TEST_F(PlayerTest, DeliveryOnlyAtTheCave) {
  struct Case {
    std::int16_t row, col;
    bool delivered;
  };
  for (const Case c :
       {Case{56, 61, true}, Case{56, 67, true}, Case{56, 60, false}, Case{60, 65, false}}) {
    g.playerRow = c.row;
    g.playerCol = c.col;
    g.women = 0;
    g.score = 0;
    g.carrying = 1;
    DrawCarriedWoman(program);
    UpdatePlayer(program);
    EXPECT_EQ(g.women, c.delivered ? 1 : 0) << c.col;
    EXPECT_EQ(g.score, c.delivered ? 15 : 0) << c.col;
    EXPECT_EQ(g.carrying, c.delivered ? 0 : 1) << c.col;
    if (c.delivered) {
      EXPECT_EQ(StatusRow().substr(0, 10), "MUJERES:01");
      EXPECT_EQ(host.sounds.back().frequency, 2000);
    } else {
      g.carrying = 0;  // take her off his back for the next case
      DrawCarriedWoman(program);
    }
  }
}

TEST_F(PlayerTest, TheCarriedWomanIsClampedToTheScreen) {
  struct Case {
    std::int16_t col, facingLeft, carriedCol, sprite;
  };
  for (const Case c : {Case{10, 0, 0, 6304}, Case{30, 0, 19, 6304}, Case{59, 1, 65, 6528},
                       Case{20, 1, 27, 6528}}) {
    g.playerRow = 80;
    g.playerCol = c.col;
    g.facingLeft = c.facingLeft;
    DrawCarriedWoman(program);
    EXPECT_EQ(g.carriedCol, c.carriedCol);
    EXPECT_EQ(g.carriedSprite, c.sprite);
    EXPECT_EQ(g.carriedRow, 105);
    DrawCarriedWoman(program);
  }
}

TEST_F(PlayerTest, TheKeyThatEndsAPauseHasNoEffectInTheGame) {
  host.Key(0, 59, true);  // F1 through the keyboard handler
  host.Key(host::kCyclesPerTick * 3, 59, false);
  host.Key(host::kCyclesPerTick * 6, 1, true);  // Esc typed to go on: taken by the pause
  host.At(host::kCyclesPerTick * 6, host::TextEvent{"\x1B"});
  host.Key(host::kCyclesPerTick * 7, 1, false);
  EXPECT_EQ(Frame(), std::nullopt);
  EXPECT_GE(host.Now(), host::kCyclesPerTick * 6);
  EXPECT_EQ(Frames(3), std::nullopt);  // Esc did not end the program
}

}  // namespace
}  // namespace estirpe::game
