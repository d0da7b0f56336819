// The touch test's edges, the club's striking frames and the wound.

#include "game/Images.h"
#include "support/GameFixture.h"

namespace estirpe::game {
namespace {

using CollisionsTest = testing::GameFixture;

TEST_F(CollisionsTest, TouchTestEdges) {
  struct Case {
    std::int16_t row, col, height, width;
    std::int16_t hit;
  };
  g.playerRow = 80;
  g.playerCol = 30;
  const Case cases[] = {
      {80, 40, 19, 10, 0},  {80, 39, 19, 10, 1},   // left column playerCol + 10, + 9
      {80, 17, 47, 14, 1},  {80, 16, 47, 14, 0},   // 14 wide at playerCol - 13, - 14
      {80, 30, 19, 10, 1},                         // the player's own column
      {123, 30, 19, 10, 0}, {122, 30, 19, 10, 1},  // top line playerRow + 43, + 42
      {34, 30, 47, 14, 1},  {33, 30, 47, 14, 0},   // 47 high at playerRow - 46, - 47
  };
  for (const Case& c : cases) {
    g.boxRow = c.row;
    g.boxCol = c.col;
    g.boxHeight = c.height;
    g.boxWidth = c.width;
    TouchTest(program);
    EXPECT_EQ(g.boxHit, c.hit) << c.row << "," << c.col;
  }
}

TEST_F(CollisionsTest, TheClubStrikesOnlyAtFourAndFiveOnTheSideHeFaces) {
  g.playerRow = 80;
  g.playerCol = 30;
  struct Case {
    std::int16_t clubTimer, facingLeft, boxCol;
    std::int16_t hit;
  };
  for (const Case c :
       {Case{5, 0, 35, 1}, Case{4, 0, 30, 1}, Case{3, 0, 35, 0}, Case{6, 0, 35, 0},
        Case{5, 0, 25, 0}, Case{5, 1, 25, 1}, Case{4, 1, 35, 0}, Case{5, 1, 30, 1}}) {
    g.clubTimer = c.clubTimer;
    g.facingLeft = c.facingLeft;
    g.boxRow = 85;
    g.boxCol = c.boxCol;
    g.boxHeight = 19;
    g.boxWidth = 10;
    const auto before = host.sounds.size();
    ClubHitTest(program);
    EXPECT_EQ(g.boxHit, c.hit) << c.clubTimer << " " << c.facingLeft << " " << c.boxCol;
    EXPECT_EQ(host.sounds.size(), before + (c.hit == 1 ? 2 : 0));
  }
  EXPECT_EQ(host.sounds[host.sounds.size() - 2].frequency, 3400);
  EXPECT_EQ(host.sounds.back().frequency, 3050);
}

TEST_F(CollisionsTest, TheStarComesAndGoesLeavingTheScreenAsItWas) {
  std::vector<std::uint8_t> before;
  for (int i = 0; i < 0x4000; ++i)
    before.push_back(machine.Video().Memory()[static_cast<std::uint16_t>(i)]);
  g.playerRow = 80;
  g.playerCol = 30;
  g.clubTimer = 5;
  g.boxRow = 80;
  g.boxCol = 32;
  g.boxHeight = 47;
  g.boxWidth = 14;
  ClubHitTest(program);
  EXPECT_EQ(g.boxHit, 1);
  for (int i = 0; i < 0x4000; ++i) {
    ASSERT_EQ(machine.Video().Memory()[static_cast<std::uint16_t>(i)],
              before[static_cast<std::size_t>(i)]);
  }
}

TEST_F(CollisionsTest, TheWoundIsAFallingSweepOf58TonesAndALife) {
  g.lives = 1;
  const auto before = host.sounds.size();
  PlayerHit(program);
  ASSERT_EQ(host.sounds.size(), before + 58);
  EXPECT_EQ(host.sounds[before].frequency, 1000);
  EXPECT_EQ(host.sounds[before + 10].frequency, 800);  // 1000 - 10 x 20
  EXPECT_EQ(host.sounds[before + 11].frequency, 1000);
  EXPECT_EQ(host.sounds.back().frequency, 1000 - 8 * 25);
  EXPECT_EQ(g.lives, 0);
  EXPECT_EQ(StatusRow().substr(29, 8), " VIDA:00");
}

}  // namespace
}  // namespace estirpe::game
