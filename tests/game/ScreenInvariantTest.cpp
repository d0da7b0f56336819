// Between two frames every present object has exactly one copy of its image on the screen:
// erasing them all leaves the playfield and the status line. Any draw without its erase
// shows up here, over thousands of frames of random keys.

#include <random>

#include "support/GameChecks.h"
#include "support/GameFixture.h"

namespace estirpe::game {
namespace {

class ScreenInvariantTest : public testing::GameFixture,
                            public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(ScreenInvariantTest, ErasingEveryObjectLeavesThePlayfieldAndTheStatusLine) {
  std::mt19937_64 random(GetParam());
  Randoms({});
  machine.Random() = platform::Random(GetParam());
  testing::ScreenInvariant invariant(testing::Playfield(machine.Bank()));
  const std::size_t keys[] = {shell::kKeyUp, shell::kKeyDown, shell::kKeyLeft, shell::kKeyRight,
                              shell::kKeyFire};
  int games = 1;
  for (int frame = 0; frame < 4000; ++frame) {
    if (frame % 6 == 0) {
      for (const std::size_t key : keys) Hold(key, random() % 3 == 0);
      // A carried woman is mostly taken home, so that the colony grows and children leave.
      if (g.carrying == 1 && random() % 4 != 0) {
        Hold(shell::kKeyUp);
        Hold(shell::kKeyRight);
        Hold(shell::kKeyDown, false);
        Hold(shell::kKeyLeft, false);
        Hold(shell::kKeyFire, false);
      }
    }
    // Now and then food falls from the sky and lives come back, so that the colony lives long
    // enough to grow; later on, games end and new ones start.
    if (frame % 50 == 0 && frame < 2500) {
      g.food = SaturatingAdd(g.food, 10);
      g.lives = std::max<std::int16_t>(g.lives, 2);
      DrawStatusLine(program);
    }
    if (Frame().has_value()) {
      game::SetUpGame(program);
      ++games;
      continue;
    }
    ASSERT_EQ(invariant.Fault(program), "") << "frame " << frame;
  }
  RecordProperty("games", games);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScreenInvariantTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace estirpe::game
