// Between two frames every present object has exactly one copy of its image on the screen:
// erasing them all leaves the playfield and the status line. Any draw without its erase
// shows up here, over thousands of frames of random keys.

#include <random>

#include "game/Images.h"
#include "graphics/BankMap.h"
#include "graphics/Blitter.h"
#include "graphics/Putscr.h"
#include "support/GameFixture.h"

namespace estirpe::game {
namespace {

class ScreenInvariantTest : public testing::GameFixture,
                            public ::testing::WithParamInterface<std::uint64_t> {
 protected:
  // The screen with every present object erased, as its recorded place and image say.
  platform::VideoMemory Erased() {
    platform::VideoMemory video = machine.Video().Memory();
    const platform::Memory& bank = machine.Bank();
    const auto erase = [&](std::int16_t row, std::int16_t col, Image image, std::int16_t src) {
      graphics::WINXOR(bank, video, row, col, image.lines, image.words, src);
    };
    if (g.playerOldFrame < 3) {
      erase(g.playerOldRow, g.playerOldCol, kPlayerWalk, g.playerOldSprite);
    } else {
      erase(static_cast<std::int16_t>(g.playerOldRow - 2), g.playerOldCol, kPlayerBlow,
            g.playerOldSprite);
    }
    if (g.carrying == 1) erase(g.carriedRow, g.carriedCol, kCarriedRight, g.carriedSprite);
    if (g.leaverRow != 0) erase(g.leaverRow, g.leaverCol, kLeavingChild, kLeavingChild.offset);
    if (g.womanRow != 0) {
      erase(g.womanRow, g.womanCol, kWoman,
            static_cast<std::int16_t>(kWoman.offset +
                                      kWomanImageBytes * (g.womanDir + g.womanFrame)));
    }
    if (g.bigBeastRow != 0) {
      const Image image = g.bigBeastDir == 0 ? kBigBeastRight : kBigBeastLeft;
      erase(g.bigBeastRow, g.bigBeastCol, image, image.offset);
    }
    if (g.smallBeastRow != 0)
      erase(g.smallBeastRow, g.smallBeastCol, kSmallBeast, kSmallBeast.offset);
    if (g.foodItemRow != 0) erase(g.foodItemRow, g.foodItemCol, kFoodItem, kFoodItem.offset);
    return video;
  }
  std::string ExpectedStatus() const {
    return "MUJERES:" + TwoDigits(g.women) + " HIJOS:" + TwoDigits(g.children) +
           " COMIDA:" + TwoDigits(g.food) + " VIDA:" + TwoDigits(g.lives);
  }
};

TEST_P(ScreenInvariantTest, ErasingEveryObjectLeavesThePlayfieldAndTheStatusLine) {
  std::mt19937_64 random(GetParam());
  Randoms({});
  machine.Random() = platform::Random(GetParam());
  platform::VideoMemory playfield;
  graphics::PUTSCR(machine.Bank(), playfield, graphics::kPictureArea);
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
    const platform::VideoMemory erased = Erased();
    for (int line = 0; line < 192; ++line) {
      const int start = 0x2000 * (line % 2) + 80 * (line / 2);
      for (int x = 0; x < 80; ++x) {
        const auto at = static_cast<std::uint16_t>(start + x);
        ASSERT_EQ(erased[at], playfield[at]) << "frame " << frame << " line " << line << " x " << x;
      }
    }
    ASSERT_EQ(StatusRow(), ExpectedStatus()) << "frame " << frame;
  }
  RecordProperty("games", games);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScreenInvariantTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace estirpe::game
