// The key redefinition screen, run from the menu: what it shows, which keys it takes and
// which it refuses, and the keys it leaves for the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "support/DataFixture.h"
#include "support/MachineRun.h"
#include "support/ProgramRun.h"

namespace estirpe::shell {
namespace {

using testing::DataFixture;
using testing::ProgramRun;
using testing::TextAt;

// Menu key 2, held until the menu has seen it, then the screen's half second.
constexpr const char* kOpen = "wait 30\ndown 2\nwait 15\nup 2\nwait 12\n";

std::string Press(const std::string& key) {
  return "down " + key + "\nwait 2\nup " + key + "\nwait 2\n";
}

long CountTones(const ProgramRun& run, double hz) {
  return std::count_if(run.sounds.begin(), run.sounds.end(),
                       [hz](const host::SpeakerEntry& e) { return e.frequency == hz; });
}

constexpr std::uint8_t kMagenta = 0x0D;
constexpr std::uint8_t kBlinkingRed = 0x8C;
constexpr std::uint8_t kYellow = 0x0E;
constexpr std::uint8_t kGreen = 0x0A;

class KeyRedefinitionTest : public ::testing::Test {
 protected:
  DataFixture data{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(KeyRedefinitionTest, ShowsTheBoxTheActionsAndTheChosenKeysRightAligned) {
  // The cursor-up key, Ñ, Ç, a key with no name and the space bar.
  ProgramRun run(data.Directory(), std::string(kOpen) + Press("UP") + Press("#39") + Press("#41") +
                                       Press("#100") + Press("SPACE") + "wait 20\n");
  ASSERT_EQ(run.program->screen, Screen::kRedefine);
  const platform::Video& video = run.machine->Video();
  EXPECT_EQ(video.Mode(), platform::VideoMode::kText40);
  EXPECT_EQ(TextAt(video, 7, 8, 25), "    REDEFINIR TECLADO    ");
  for (int row = 6; row <= 8; ++row) {
    for (int column = 1; column <= 40; ++column) {
      const bool box = column >= 8 && column <= 32;
      EXPECT_EQ(video.AttributeAt(row, column), box ? 0x1F : 0x07) << row << "," << column;
    }
  }
  EXPECT_EQ(TextAt(video, 6, 8, 25), std::string(25, ' '));
  EXPECT_EQ(TextAt(video, 8, 8, 25), std::string(25, ' '));

  struct Line {
    int row;
    std::string action;
    std::string key;  // code page 437
  };
  const std::array<Line, 5> lines = {{{11, "ARRIBA", "Cur.Arr."},
                                      {13, "ABAJO", "\xA5"},
                                      {15, "IZQUIERDA", "\x80"},
                                      {17, "DERECHA", ""},
                                      {19, "DISPARO", "Espacio"}}};
  for (const Line& line : lines) {
    EXPECT_EQ(TextAt(video, line.row, 8, line.action.size()), line.action) << line.row;
    EXPECT_EQ(video.AttributeAt(line.row, 8), kMagenta) << line.row;
    const int start = 33 - static_cast<int>(line.key.size());
    EXPECT_EQ(TextAt(video, line.row, start, line.key.size()), line.key) << line.row;
    for (int column = start; column <= 32; ++column) {
      EXPECT_EQ(video.AttributeAt(line.row, column), kYellow) << line.row << "," << column;
    }
    EXPECT_EQ(TextAt(video, line.row, 33, 8), std::string(8, ' ')) << line.row;
  }
  // The key with an empty name leaves the blinking "?" showing.
  EXPECT_EQ(video.CharAt(17, 32), '?');
  EXPECT_EQ(video.AttributeAt(17, 32), kBlinkingRed);
  EXPECT_EQ(TextAt(video, 21, 1, 40), std::string(40, ' '));  // the pause key is not asked for

  // One acceptance click a key; the keys now point into the key table, pause unchanged.
  const auto clicks = std::count_if(run.sounds.begin(), run.sounds.end(), [](const auto& e) {
    return e.frequency == 600.0 && e.soundSteps == 3;
  });
  EXPECT_EQ(clicks, 5);
  const std::array<std::uint16_t, 7> keys = {0, 0xFF48, 0xFF27, 0xFF29, 0xFF64, 0xFF39, 0xFF3B};
  EXPECT_EQ(run.program->shell.keyAddr, keys);
}

TEST_F(KeyRedefinitionTest, WaitsWithABlinkingQuestionMarkAndLeavesAfterTwoSeconds) {
  ProgramRun waiting(data.Directory(), std::string(kOpen) + Press("A") + "wait 50\n");
  const platform::Video& video = waiting.machine->Video();
  EXPECT_EQ(waiting.program->screen, Screen::kRedefine);
  EXPECT_EQ(video.CharAt(11, 32), 'A');
  EXPECT_EQ(TextAt(video, 13, 8, 5), "ABAJO");
  EXPECT_EQ(video.CharAt(13, 32), '?');
  EXPECT_EQ(video.AttributeAt(13, 32), kBlinkingRed);
  EXPECT_EQ(TextAt(video, 15, 1, 40), std::string(40, ' '));  // the next action waits its turn

  const std::string five = Press("W") + Press("S") + Press("K") + Press("L") + Press("Z");
  ProgramRun stays(data.Directory(), std::string(kOpen) + five + "wait 28\n");
  EXPECT_EQ(stays.program->screen, Screen::kRedefine);
  ProgramRun back(data.Directory(), std::string(kOpen) + five + "wait 40\n");
  EXPECT_EQ(back.program->screen, Screen::kMenu);
  EXPECT_EQ(back.machine->Video().Mode(), platform::VideoMode::kGraphics);
  const std::array<std::uint16_t, 7> keys = {0, 0xFF11, 0xFF1F, 0xFF25, 0xFF26, 0xFF2C, 0xFF3B};
  EXPECT_EQ(back.program->shell.keyAddr, keys);
}

TEST_F(KeyRedefinitionTest, EscIsRefusedWithAMessageAToneAndASecond) {
  const std::string esc = std::string(kOpen) + "down ESC\nwait 2\nup ESC\n";
  ProgramRun shown(data.Directory(), esc + "wait 14\n");
  const platform::Video& video = shown.machine->Video();
  EXPECT_EQ(TextAt(video, 24, 4, 33), "\xAD\xAD\xADTECLA RESERVADA !!!. (ESC=FIN)");
  for (int column = 4; column <= 36; ++column) {
    EXPECT_EQ(video.AttributeAt(24, column), kGreen) << column;
  }
  EXPECT_EQ(video.CharAt(11, 32), '?');
  const auto tone = std::find_if(shown.sounds.begin(), shown.sounds.end(),
                                 [](const auto& e) { return e.frequency == 400.0; });
  ASSERT_NE(tone, shown.sounds.end());
  EXPECT_EQ(tone->soundSteps, 32);  // one timer tick
  EXPECT_EQ(CountTones(shown, 400.0), 1);

  // After the second the message is blanked in its own colours and the same action waits on.
  ProgramRun cleared(data.Directory(), esc + "wait 17\n");
  const platform::Video& after = cleared.machine->Video();
  EXPECT_EQ(TextAt(after, 24, 1, 40), std::string(40, ' '));
  EXPECT_EQ(after.AttributeAt(24, 1), kGreen);
  EXPECT_EQ(after.AttributeAt(24, 38), kGreen);
  EXPECT_EQ(after.CharAt(11, 32), '?');
  EXPECT_EQ(CountTones(cleared, 600.0), 0);
  EXPECT_EQ(CountTones(cleared, 400.0), 1);

  // Then a key is taken for that same action.
  ProgramRun taken(data.Directory(), esc + "wait 17\n" + Press("Q") + "wait 2\n");
  EXPECT_EQ(taken.machine->Video().CharAt(11, 32), 'Q');
  EXPECT_EQ(taken.machine->Video().CharAt(13, 32), '?');
}

TEST_F(KeyRedefinitionTest, AKeyAlreadyChosenIsIgnored) {
  ProgramRun run(data.Directory(), std::string(kOpen) + Press("A") + Press("A") + "wait 5\n");
  const platform::Video& video = run.machine->Video();
  EXPECT_EQ(video.CharAt(13, 32), '?');
  EXPECT_EQ(TextAt(video, 24, 1, 40), std::string(40, ' '));
  EXPECT_EQ(CountTones(run, 600.0), 1);
  EXPECT_EQ(CountTones(run, 400.0), 0);

  // The key just taken, still held, is refused for the next action; the next key is not.
  ProgramRun held(data.Directory(),
                  std::string(kOpen) + "down A\nwait 10\ndown B\nup A\nwait 2\nup B\nwait 2\n");
  EXPECT_EQ(held.machine->Video().CharAt(11, 32), 'A');
  EXPECT_EQ(held.machine->Video().CharAt(13, 32), 'B');
  EXPECT_EQ(CountTones(held, 600.0), 2);
}

TEST_F(KeyRedefinitionTest, TwoKeysHeldAreIgnoredUntilOneIsLeft) {
  const std::string both = std::string(kOpen) + "down A\ndown B\nwait 10\n";
  ProgramRun ignored(data.Directory(), both);
  EXPECT_EQ(ignored.machine->Video().CharAt(11, 32), '?');
  EXPECT_EQ(CountTones(ignored, 600.0), 0);
  ProgramRun taken(data.Directory(), both + "up A\nwait 2\n");
  EXPECT_EQ(taken.machine->Video().CharAt(11, 32), 'B');
  EXPECT_EQ(CountTones(taken, 600.0), 1);
}

TEST_F(KeyRedefinitionTest, ModifierKeysCanBeChosen) {
  ProgramRun run(data.Directory(), std::string(kOpen) + Press("LSHIFT") + Press("RSHIFT") +
                                       Press("CTRL") + Press("ALT") + Press("CAPSLOCK") +
                                       "wait 5\n");
  const platform::Video& video = run.machine->Video();
  EXPECT_EQ(TextAt(video, 11, 23, 10), "Shift Izq.");
  EXPECT_EQ(TextAt(video, 13, 23, 10), "Shift Der.");
  EXPECT_EQ(TextAt(video, 15, 29, 4), "Ctrl");
  EXPECT_EQ(TextAt(video, 17, 30, 3), "Alt");
  EXPECT_EQ(TextAt(video, 19, 24, 9), "Caps Lock");
}

TEST_F(KeyRedefinitionTest, TheNewKeysMoveThePlayerAndTheOldOnesNoLonger) {
  // Right becomes L; then a game is started and a right key held for ten frames.
  const std::string redefine = std::string(kOpen) + Press("W") + Press("S") + Press("K") +
                               Press("L") + Press("Z") + "wait 40\n";
  const std::string play = "down 1\nwait 15\nup 1\nwait 40\n";
  ProgramRun newKey(data.Directory(), redefine + play + "down L\nwait 10\n");
  ASSERT_EQ(newKey.program->screen, Screen::kGame);
  EXPECT_GT(newKey.program->game.playerCol, 20);
  ProgramRun oldKey(data.Directory(), redefine + play + "down P\nwait 10\n");
  ASSERT_EQ(oldKey.program->screen, Screen::kGame);
  EXPECT_EQ(oldKey.program->game.playerCol, 20);
}

}  // namespace
}  // namespace estirpe::shell
