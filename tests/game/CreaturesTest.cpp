// The woman, the beasts, the food item and the leaving child, with scripted random numbers.

#include "game/Images.h"
#include "support/GameFixture.h"

namespace estirpe::game {
namespace {

using CreaturesTest = testing::GameFixture;

TEST_F(CreaturesTest, TheWomanEntersWanderesAndTurnsAtTheEdges) {
  // Frame 1: enters (0.99), row floor(90 x 0.5) + 56 = 101, step floor(5 x 0.9) - 2 = 2.
  Randoms({0.99, 0.5, 0.9});
  UpdateWoman(program);
  EXPECT_EQ(g.womanRow, 101);
  EXPECT_EQ(g.womanCol, 0);
  EXPECT_EQ(g.womanDy, 2);
  UpdateWoman(program);
  EXPECT_EQ(g.womanCol, 1);
  EXPECT_EQ(g.womanRow, 103);
  EXPECT_EQ(g.womanFrame, 1);
  // At the right edge: 66, 67, then back to 66 with a new step drawn at the turn.
  g.womanCol = 66;
  g.womanDy = 0;
  UpdateWoman(program);
  EXPECT_EQ(g.womanCol, 67);
  Randoms({0.0});  // the turning step: -2
  UpdateWoman(program);
  EXPECT_EQ(g.womanCol, 66);
  EXPECT_EQ(g.womanDir, 2);
  EXPECT_EQ(g.womanDy, -2);
}

TEST_F(CreaturesTest, AClubbedWomanIsCarriedAndNotCountedUntilTheCave) {
  Randoms({0.99, 0.3, 0.4});  // enters at row 83, level
  UpdateWoman(program);
  g.playerRow = 80;
  g.playerCol = 0;
  g.clubTimer = 5;
  g.facingLeft = 0;
  UpdateWoman(program);
  EXPECT_EQ(g.womanRow, 0);
  EXPECT_EQ(g.carrying, 1);
  EXPECT_EQ(g.carriedCol, 0);
  EXPECT_EQ(g.women, 0);
  EXPECT_EQ(g.score, 0);
  // While she is carried, another woman is not struck.
  Randoms({0.99, 0.3, 0.4});
  UpdateWoman(program);
  UpdateWoman(program);
  EXPECT_NE(g.womanRow, 0);
}

TEST_F(CreaturesTest, AStruckBeastGivesFoodAndDoesNotWound) {
  g.playerRow = 80;
  g.playerCol = 2;
  g.clubTimer = 5;
  g.facingLeft = 1;
  Randoms({0.99, 0.3, 0.4});  // the big beast enters at row 83, column 0: over the player
  UpdateBigBeast(program);
  UpdateBigBeast(program);
  EXPECT_EQ(g.bigBeastRow, 0);
  EXPECT_EQ(g.food, 5);
  EXPECT_EQ(g.lives, 3);
  Randoms({0.99, 0.3, 0.4});
  UpdateSmallBeast(program);
  UpdateSmallBeast(program);
  EXPECT_EQ(g.food, 8);
  EXPECT_EQ(StatusRow().substr(19, 10), " COMIDA:08");
}

TEST_F(CreaturesTest, BothBeastsWoundingInOneFrameCostTwoLivesAndTheLastEndsTheNextFrame) {
  g.playerRow = 80;
  g.playerCol = 2;
  g.lives = 2;
  Randoms({0.0, 0.99, 0.3, 0.4, 0.99, 0.3, 0.4, 0.0});  // both beasts enter over the player
  EXPECT_EQ(Frame(), std::nullopt);
  ASSERT_NE(g.bigBeastRow, 0);
  ASSERT_NE(g.smallBeastRow, 0);
  NoCreatures();
  EXPECT_EQ(Frame(), std::nullopt);  // both move into him and wound him
  EXPECT_EQ(g.lives, 0);
  EXPECT_EQ(g.bigBeastRow, 0);
  EXPECT_EQ(g.smallBeastRow, 0);
  EXPECT_EQ(StatusRow().substr(29, 8), " VIDA:00");
  EXPECT_EQ(Frame(), shell::Screen::kEnd);
}

TEST_F(CreaturesTest, BeastsWoundOnlyWhenTheColumnsAreClose) {
  struct Case {
    std::int16_t playerCol;
    bool wounded;
  };
  // The big beast moves from column 0 to 1; it wounds at a distance below 4.
  for (const Case c : {Case{4, true}, Case{5, false}}) {
    g.bigBeastRow = 0;
    g.lives = 3;
    g.playerRow = 80;
    g.playerCol = c.playerCol;
    Randoms({0.99, 0.3, 0.4});
    UpdateBigBeast(program);
    UpdateBigBeast(program);
    EXPECT_EQ(g.lives, c.wounded ? 2 : 3) << c.playerCol;
    if (g.bigBeastRow != 0) {  // erase it for the next case
      DrawXor(program, g.bigBeastRow, g.bigBeastCol, kBigBeastRight.lines, kBigBeastRight.words,
              kBigBeastRight.offset);
    }
  }
}

TEST_F(CreaturesTest, AFoodItemTurnsUpAndIsTakenByTouchTheNextFrame) {
  g.playerRow = 80;
  g.playerCol = 20;
  Randoms({0.95, 0.3, 0.29});  // row 83, column floor(71 x 0.29) = 20: under the player
  UpdateFoodItem(program);
  EXPECT_EQ(g.foodItemRow, 83);
  EXPECT_EQ(g.foodItemCol, 20);
  EXPECT_EQ(g.food, 0);
  const auto tones = host.sounds.size();
  UpdateFoodItem(program);
  EXPECT_EQ(g.foodItemRow, 0);
  EXPECT_EQ(g.food, 2);
  ASSERT_EQ(host.sounds.size(), tones + 2);
  EXPECT_EQ(host.sounds.back().frequency, 1500);
}

}  // namespace
}  // namespace estirpe::game
