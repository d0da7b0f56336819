#pragma once
// Checks of a game between two frames. The screen: every present object has exactly one copy
// of its image on the screen, so erasing them all leaves the playfield and a status line that
// shows the counters. The counters: each within the range the game's rules keep it in.

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "game/Game.h"
#include "game/GameState.h"
#include "game/Images.h"
#include "graphics/BankMap.h"
#include "graphics/Blitter.h"
#include "graphics/Putscr.h"
#include "platform/ScreenText.h"
#include "shell/Program.h"

namespace estirpe::testing {

// The playfield as the game starts on it: the picture area copied onto a cleared screen.
inline platform::VideoMemory Playfield(const platform::Memory& bank) {
  platform::VideoMemory playfield;
  playfield.Fill(0);
  graphics::PUTSCR(bank, playfield, graphics::kPictureArea);
  return playfield;
}

// The screen with every present object erased, as its recorded place and image say.
inline platform::VideoMemory ErasedScreen(const shell::Program& program) {
  using namespace game;
  const GameState& g = program.game;
  platform::VideoMemory video = program.machine.Video().Memory();
  const platform::Memory& bank = program.machine.Bank();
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
    erase(
        g.womanRow, g.womanCol, kWoman,
        static_cast<std::int16_t>(kWoman.offset + kWomanImageBytes * (g.womanDir + g.womanFrame)));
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

inline std::string ExpectedStatus(const game::GameState& g) {
  using game::TwoDigits;
  return "MUJERES:" + TwoDigits(g.women) + " HIJOS:" + TwoDigits(g.children) +
         " COMIDA:" + TwoDigits(g.food) + " VIDA:" + TwoDigits(g.lives);
}

// The characters of the status line, text row 25 of the graphics screen.
inline std::string StatusRowText(const platform::Video& video) {
  return platform::ScreenText(video).substr(24 * 41, 37);
}

// The screen invariant of a game played on one playfield. Reading the status line back is
// the slow part, so it is read again only when its pixels or the counters have changed.
class ScreenInvariant {
 public:
  explicit ScreenInvariant(const platform::VideoMemory& playfield) : playfield_(playfield) {}

  // What is wrong with the screen now; empty when nothing is.
  std::string Fault(const shell::Program& program) {
    const platform::VideoMemory erased = ErasedScreen(program);
    for (int line = 0; line < kFieldLines; ++line) {
      const int start = LineStart(line);
      for (int x = 0; x < 80; ++x) {
        const auto at = static_cast<std::uint16_t>(start + x);
        if (erased[at] != playfield_[at]) {
          std::ostringstream fault;
          fault << "screen differs from the playfield at line " << line << " x " << x << ": "
                << int{erased[at]} << " for " << int{playfield_[at]};
          return fault.str();
        }
      }
    }
    const platform::Video& video = program.machine.Video();
    StatusBytes bytes{};
    for (int line = kFieldLines; line < 200; ++line) {
      for (int x = 0; x < 80; ++x) {
        bytes[static_cast<std::size_t>((line - kFieldLines) * 80 + x)] =
            video.Memory()[static_cast<std::uint16_t>(LineStart(line) + x)];
      }
    }
    const std::string expected = ExpectedStatus(program.game);
    if (bytes != shownBytes_ || expected != shownStatus_) {
      const std::string shown = StatusRowText(video);
      if (shown != expected) return "status line shows '" + shown + "' for '" + expected + "'";
      shownBytes_ = bytes;
      shownStatus_ = expected;
    }
    return {};
  }

 private:
  static constexpr int kFieldLines = 192;  // the status line takes the last 8
  using StatusBytes = std::array<std::uint8_t, 8 * 80>;
  static int LineStart(int line) { return 0x2000 * (line % 2) + 80 * (line / 2); }

  platform::VideoMemory playfield_;
  StatusBytes shownBytes_{};
  std::string shownStatus_;
};

// Every counter outside the range the game's rules keep it in, with its value; empty when
// all are in range. Creatures wander between lines 50 and 147 (a bound turns their step, so
// they pass it by a few lines) and columns 0 (as they enter) to 67.
inline std::string CounterFaults(const game::GameState& g) {
  std::ostringstream faults;
  const auto expect = [&](const char* name, int value, int low, int high) {
    if (value < low || value > high) {
      faults << name << " " << value << " outside " << low << ".." << high << "; ";
    }
  };
  const auto expectSlot = [&](const char* name, int row, int rowLow, int rowHigh) {
    if (row != 0) expect(name, row, rowLow, rowHigh);
  };
  expect("women", g.women, 0, 32767);
  expect("children", g.children, 0, 12);
  expect("food", g.food, 0, 32767);
  // Both beasts can wound the player in the frame that takes his last life.
  expect("lives", g.lives, -1, 3);
  expect("score", g.score, 0, 32767);
  expect("starveTimer", g.starveTimer, -100, 60);
  expect("eatTimer", g.eatTimer, 0, 60);
  expect("birthTimer", g.birthTimer, 0, 250);
  expect("leaveTimer", g.leaveTimer, 0, 200);
  expect("playerRow", g.playerRow, 56, 140);
  if (g.playerRow % 4 != 0) faults << "playerRow " << g.playerRow << " not a multiple of 4; ";
  expect("playerCol", g.playerCol, 2, 67);
  expect("facingLeft", g.facingLeft, 0, 1);
  expect("playerFrame", g.playerFrame, 0, 3);
  expect("clubTimer", g.clubTimer, 0, 8);
  expect("carrying", g.carrying, 0, 1);
  if (g.playerOldRow != g.playerRow || g.playerOldCol != g.playerCol ||
      g.playerOldFrame != g.playerFrame ||
      g.playerOldSprite != game::PlayerImage(g.playerFrame, g.facingLeft)) {
    faults << "player last drawn other than he stands; ";
  }
  if (g.leaverRow != 0) {
    expect("leaverRow", g.leaverRow, 50, 130);
    expect("leaverCol", g.leaverCol, 0, 64);
  }
  expectSlot("womanRow", g.womanRow, 50, 147);
  if (g.womanRow != 0) {
    expect("womanCol", g.womanCol, 0, 67);
    if (g.womanDir != 0 && g.womanDir != 2) faults << "womanDir " << g.womanDir << "; ";
    expect("womanFrame", g.womanFrame, 0, 1);
    expect("womanDy", g.womanDy, -4, 4);
  }
  expectSlot("bigBeastRow", g.bigBeastRow, 50, 147);
  if (g.bigBeastRow != 0) {
    expect("bigBeastCol", g.bigBeastCol, 0, 67);
    expect("bigBeastDir", g.bigBeastDir, 0, 1);
    expect("bigBeastDy", g.bigBeastDy, -4, 4);
  }
  expectSlot("smallBeastRow", g.smallBeastRow, 50, 147);
  if (g.smallBeastRow != 0) {
    expect("smallBeastCol", g.smallBeastCol, 0, 67);
    expect("smallBeastDir", g.smallBeastDir, 0, 1);
    expect("smallBeastDy", g.smallBeastDy, -4, 4);
  }
  expectSlot("foodItemRow", g.foodItemRow, 56, 145);
  if (g.foodItemRow != 0) expect("foodItemCol", g.foodItemCol, 0, 70);
  return faults.str();
}

}  // namespace estirpe::testing
