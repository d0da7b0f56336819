// The colony's timers, frame by frame, and the main loop's exits.

#include "support/GameFixture.h"

namespace estirpe::game {
namespace {

using ColonyTest = testing::GameFixture;

TEST_F(ColonyTest, StartsWithTheStartingCountsOnTheStatusLine) {
  EXPECT_EQ(StatusRow(), "MUJERES:00 HIJOS:00 COMIDA:00 VIDA:03");
  EXPECT_EQ(machine.ReadColorSelect(), 0x3E);
  EXPECT_EQ(g.starveTimer, -100);
}

TEST_F(ColonyTest, WithoutFoodTheGameEndsAtThe161stFrameWithoutARedraw) {
  EXPECT_EQ(Frames(160), std::nullopt);
  EXPECT_EQ(g.starveTimer, 60);
  EXPECT_EQ(Frame(), shell::Screen::kEnd);
  EXPECT_EQ(g.women, -1);
  EXPECT_EQ(g.starveTimer, 0);
  EXPECT_EQ(StatusRow().substr(0, 10), "MUJERES:00");  // not "01": no redraw for -1
}

TEST_F(ColonyTest, StarvationTakesAWomanEvery61FramesAndKeepsItsTimeWhileThereIsFood) {
  g.women = 2;
  g.starveTimer = 55;
  EXPECT_EQ(Frames(5), std::nullopt);
  g.food = 1;
  Frames(3);  // the timer rests while there is food
  EXPECT_EQ(g.starveTimer, 60);
  g.food = 0;
  g.eatTimer = 0;
  Frame();
  EXPECT_EQ(g.women, 1);
  EXPECT_EQ(StatusRow().substr(0, 10), "MUJERES:01");
}

TEST_F(ColonyTest, ThreeWomenAndTwoChildrenEatAUnitEvery13thFrame) {
  g.women = 3;
  g.children = 2;
  g.food = 10;
  g.birthTimer = -30000;  // no births, no child leaving during the count
  g.leaveTimer = -30000;
  Frames(12);
  EXPECT_EQ(g.food, 10);
  Frame();
  EXPECT_EQ(g.food, 9);
  EXPECT_EQ(g.eatTimer, 0);
  Frames(13);
  EXPECT_EQ(g.food, 8);
}

TEST_F(ColonyTest, FoodLastsForeverWithNobodyToEatIt) {
  g.food = 5;
  Frames(500);
  EXPECT_EQ(g.food, 5);
  EXPECT_EQ(g.starveTimer, -100);
}

TEST_F(ColonyTest, BirthsStopAtTwelveChildrenWhileTheTimerRunsOn) {
  g.women = 1;
  g.food = 1000;
  g.children = 11;
  g.leaveTimer = -30000;
  Frames(251);
  EXPECT_EQ(g.children, 12);
  EXPECT_EQ(StatusRow().substr(11, 8), "HIJOS:12");
  Frames(251);
  EXPECT_EQ(g.children, 12);
  EXPECT_EQ(g.birthTimer, 0);
}

TEST_F(ColonyTest, AWaitingChildLeavesTheFrameAfterTheFirstHasGone) {
  g.children = 2;
  g.food = 1000;
  Frames(200);
  EXPECT_EQ(g.leaverRow, 0);
  Frame();  // the 201st frame: the first child sets out and takes its first step
  EXPECT_EQ(g.children, 1);
  EXPECT_EQ(g.leaverRow, 53);
  EXPECT_EQ(g.leaverCol, 63);
  Frames(63);
  EXPECT_EQ(g.leaverCol, 0);
  EXPECT_EQ(g.leaverRow, 130);
  EXPECT_EQ(g.score, 0);
  // A timer that has passed 200 while the child still walks starts no second child.
  g.leaveTimer = 200;
  const auto tones = host.sounds.size();
  Frame();  // the 65th update takes it off the field with three notes and 100 points
  EXPECT_EQ(g.score, 100);
  EXPECT_EQ(host.sounds.size(), tones + 3);
  EXPECT_EQ(g.leaverRow, 0);
  EXPECT_EQ(g.leaveTimer, 201);
  Frame();  // the waiting child starts now
  EXPECT_EQ(g.children, 0);
  EXPECT_EQ(g.leaverRow, 53);
  EXPECT_EQ(g.leaveTimer, 0);
}

TEST_F(ColonyTest, EscEndsTheProgramAfterTheCreaturesMoved) {
  Randoms({0.99, 0.5, 0.5});  // the woman enters in this frame
  HoldScan(1);
  EXPECT_EQ(Frame(), shell::Screen::kQuit);
  EXPECT_NE(g.womanRow, 0);
}

TEST_F(ColonyTest, CountersStopAt32767) {
  g.food = 32766;
  g.women = 1;
  g.score = 32760;
  g.playerRow = 56;
  g.playerCol = 65;
  g.carrying = 1;
  DrawCarriedWoman(program);
  Frame();
  EXPECT_EQ(g.score, 32767);
  g.food = 32767;
  g.foodItemRow = 80;  // an item under the player is taken in the next frame
  g.foodItemCol = 65;
  g.playerRow = 80;
  Frame();
  EXPECT_EQ(g.food, 32767);
}

}  // namespace
}  // namespace estirpe::game
