// The end of a game: the result, a new record holder's name, and the record table after it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/EndOfGame.h"
#include "graphics/BankMap.h"
#include "input/Teclado.h"
#include "platform/Cp437.h"
#include "shell/Routines.h"
#include "support/DataFixture.h"
#include "support/MachineRun.h"
#include "support/ProgramRun.h"

namespace estirpe::shell {
namespace {

using testing::DataFixture;
using testing::MachineRun;
using testing::ProgramRun;
using testing::TextAt;

constexpr std::array<std::int16_t, 7> kTens = {0, 100, 90, 80, 70, 60, 10};

// The one pixel value a text cell of the graphics screen is drawn in: 0 for an empty cell,
// -1 for more than one.
int CellColour(const platform::Video& video, int row, int column) {
  int colour = 0;
  for (int line = 0; line < 8; ++line) {
    const int y = (row - 1) * 8 + line;
    for (int half = 0; half < 2; ++half) {
      const auto offset =
          static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2) + (column - 1) * 2 + half);
      const std::uint8_t byte = video.Memory()[offset];
      for (int pixel = 0; pixel < 4; ++pixel) {
        const int value = byte >> (6 - 2 * pixel) & 3;
        if (value == 0) continue;
        if (colour != 0 && value != colour) return -1;
        colour = value;
      }
    }
  }
  return colour;
}

bool RowsBlank(const platform::Video& video, int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (TextAt(video, row, 1, 40) != std::string(40, ' ')) return false;
  }
  return true;
}

// A game's end as the main loop leaves it: the graphics screen with its colours and the
// game's keyboard handler in place. Keeps the screen it returns, if it returns.
struct EndRun {
  EndRun(const std::filesystem::path& data, const std::string& script, std::int16_t score,
         const std::array<std::int16_t, 7>& scores = {})
      : run(data, script) {
    run.program->game.score = score;
    run.program->records.recordScore = scores;
  }

  // Runs the end of the game and, when it returns, the record table screen.
  void Play(bool thenTable = false) {
    run.Run([&](Program& program) {
      platform::Video& video = program.machine.Video();
      video.SetGraphicsMode();
      video.SetPalette(1);
      program.machine.WriteColorSelect(0x3E);
      input::TECLADO(program.machine, input::kInstallHandler);
      next = game::EndOfGame(program);
      if (thenTable) RecordTableScreen(program);
    });
  }

  const platform::Video& Video() const { return run.machine->Video(); }

  MachineRun run;
  std::optional<Screen> next;
};

class EndOfGameTest : public ::testing::Test {
 protected:
  DataFixture data{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(EndOfGameTest, WithoutARecordShowsOnlyFinAndTheScoreUntilAKeyIsTyped) {
  struct Case {
    std::int16_t score;
    std::array<std::int16_t, 7> scores;
    std::string points;
  };
  // A score equal to the sixth, and the first game of a run ending on 0.
  for (const Case& c : {Case{10, kTens, "PUNTOS:  10 "}, Case{0, {}, "PUNTOS:  0 "}}) {
    EndRun waiting(data.Directory(), "wait 20\n", c.score, c.scores);
    waiting.Play();
    ASSERT_FALSE(waiting.next) << c.score;
    const platform::Video& video = waiting.Video();
    EXPECT_EQ(video.ColorSelect(), 0x21);  // blue, not intensified, palette 1
    EXPECT_EQ(TextAt(video, 8, 1, 40), std::string(18, ' ') + "FIN" + std::string(19, ' '));
    EXPECT_EQ(TextAt(video, 12, 14, c.points.size()), c.points);
    for (int column = 19; column <= 21; ++column) EXPECT_EQ(CellColour(video, 8, column), 1);
    EXPECT_EQ(CellColour(video, 12, 14), 1);
    EXPECT_TRUE(RowsBlank(video, 13, 25)) << c.score;
    EXPECT_TRUE(RowsBlank(video, 1, 7)) << c.score;

    EndRun typed(data.Directory(), "wait 20\ntype x\nwait 2\n", c.score, c.scores);
    typed.Play();
    EXPECT_EQ(typed.next, Screen::kMenu);
    EXPECT_EQ(typed.run.program->records.recordScore, c.scores);
    EXPECT_EQ(typed.run.machine->Keyboard().Vector(), platform::kResidentKeyboardHandler);
  }
}

TEST_F(EndOfGameTest, ANewRecordAsksForTheNameAndEntersItIntoTheTable) {
  const std::string name = "wait 5\ntype Ana\n";
  EndRun typing(data.Directory(), name + "wait 2\n", 115);
  typing.Play();
  const platform::Video& video = typing.Video();
  EXPECT_EQ(TextAt(video, 14, 1, 40),
            std::string(10, ' ') + "!!! NUEVO RECORD !!!" + std::string(10, ' '));
  EXPECT_EQ(TextAt(video, 16, 1, 40), "    INTRODUCE TU NOMBRE: Ana" + std::string(12, ' '));
  EXPECT_EQ(CellColour(video, 14, 11), 1);
  EXPECT_EQ(CellColour(video, 16, 5), 2);
  EXPECT_EQ(CellColour(video, 16, 26), 2);
  EXPECT_EQ(typing.run.machine->Keyboard().Vector(), platform::kBiosKeyboardHandler);

  const std::string entered = name + "down ENTER\nup ENTER\nwait 5\n";
  EndRun waiting(data.Directory(), entered, 115);
  waiting.Play();
  EXPECT_TRUE(RowsBlank(waiting.Video(), 15, 25));  // the prompt and the name erased
  EXPECT_EQ(TextAt(waiting.Video(), 14, 11, 20), "!!! NUEVO RECORD !!!");
  EXPECT_EQ(TextAt(waiting.Video(), 12, 14, 12), "PUNTOS:  115");
  EXPECT_EQ(waiting.run.program->records.recordScore.at(1), 0);  // not yet

  EndRun done(data.Directory(), entered + "type x\nwait 2\n", 115);
  done.Play();
  ASSERT_EQ(done.next, Screen::kMenu);
  const RecordTable& records = done.run.program->records;
  EXPECT_EQ(records.recordScore.at(1), 115);
  EXPECT_EQ(records.recordName.at(1), "Ana");
  for (std::size_t i = 2; i <= 6; ++i) {
    EXPECT_EQ(records.recordScore.at(i), 0);
    EXPECT_EQ(records.recordName.at(i), "");
  }
  platform::Machine& machine = *done.run.machine;
  EXPECT_EQ(machine.Keyboard().Vector(), platform::kResidentKeyboardHandler);
  EXPECT_TRUE(machine.Keyboard().BufferEmpty());
  for (std::uint16_t scan = 0; scan < 128; ++scan) {
    EXPECT_EQ(machine.Bank()[static_cast<std::uint16_t>(graphics::kKeyTable + scan)], 0);
  }
}

TEST_F(EndOfGameTest, TheNameIsCutToEightFromTheFirstNonBlankToAComma) {
  struct Case {
    std::string typed;  // UTF-8, as the player's layout gives it
    std::string shown;  // code page 437, as stored and shown on the record table
  };
  const std::vector<Case> cases = {
      {"ABCDEFGHIJ", "ABCDEFGH"}, {"JUAN,PEDRO", "JUAN"},    {"   PACO", "PACO"},
      {"DE LA O X", "DE LA O "},  {"", "KRAMUNE"},           {"Muñoz", "Mu\xA4oz"},
      {"Raúl", "Ra\xA3l"},        {"ÑÇé€", "\xA5\x80\x82?"},
  };
  for (const Case& c : cases) {
    const std::string script =
        "wait 5\ntype " + c.typed + "\ndown ENTER\nup ENTER\nwait 3\ntype x\nwait 3\n";
    EndRun run(data.Directory(), script, 5);
    run.Play(/*thenTable=*/true);
    ASSERT_EQ(run.next, Screen::kMenu) << c.typed;
    EXPECT_EQ(run.run.program->records.recordName.at(1), c.shown) << c.typed;
    EXPECT_EQ(TextAt(run.Video(), 11, 16, c.shown.size() + 1), c.shown + " ") << c.typed;
  }
  // Before Enter, the letters show as typed, a character the font lacks as its stand-in.
  EndRun echo(data.Directory(), "wait 5\ntype MuñozÇé€\nwait 2\n", 5);
  echo.Play();
  EXPECT_EQ(TextAt(echo.Video(), 16, 26, 9), "Mu\xA4oz\x80\x82? ");
}

TEST_F(EndOfGameTest, EveryCharacterOfTheCodePageIsTypedIntoTheNameAsItself) {
  // Eight at a time, all but the blank and the comma, which the name entry treats apart, and
  // the control code 0x7F.
  std::string all;
  for (int code = 0x21; code < 0x100; ++code) {
    if (code != ',' && code != 0x7F) all += static_cast<char>(code);
  }
  for (std::size_t from = 0; from < all.size(); from += 8) {
    const std::string name = all.substr(from, 8);
    const std::string script = "wait 5\ntype " + platform::Cp437ToUtf8(name) +
                               "\ndown ENTER\nup ENTER\nwait 3\ntype x\nwait 3\n";
    EndRun run(data.Directory(), script, 5);
    run.Play();
    ASSERT_EQ(run.next, Screen::kMenu);
    EXPECT_EQ(run.run.program->records.recordName.at(1), name) << from;
  }
}

TEST_F(EndOfGameTest, EditingAndControlKeysTypeNothingIntoTheName) {
  // Tab, F1 and the cursor keys are ignored, Esc clears, Backspace and Left take one back.
  const std::string script =
      "wait 5\ntype AB\ndown TAB\nup TAB\ndown F1\nup F1\ndown ESC\nup ESC\nwait 1\n"
      "type CDEF\ndown UP\nup UP\ndown BACKSPACE\nup BACKSPACE\ndown LEFT\nup LEFT\nwait 2\n";
  EndRun typing(data.Directory(), script, 5);
  typing.Play();
  EXPECT_EQ(TextAt(typing.Video(), 16, 26, 15), "CD" + std::string(13, ' '));
  EndRun done(data.Directory(), script + "down ENTER\nup ENTER\nwait 3\ntype x\nwait 3\n", 5);
  done.Play();
  EXPECT_EQ(done.run.program->records.recordName.at(1), "CD");
}

TEST_F(EndOfGameTest, ALongestNameStaysOnTheScreenAndIsErasedWhole) {
  const std::string script = "wait 5\ntype " + std::string(300, 'N') + "\nwait 2\n";
  EndRun typing(data.Directory(), script, 5);
  typing.Play();
  const platform::Video& video = typing.Video();
  // 255 characters taken: the prompt and the name fill row 16 from column 5 to row 22.
  EXPECT_EQ(TextAt(video, 22, 1, 40), std::string(40, 'N'));
  EXPECT_TRUE(RowsBlank(video, 23, 25));
  EXPECT_EQ(TextAt(video, 8, 19, 3), "FIN");  // nothing scrolled

  EndRun erased(data.Directory(), script + "down ENTER\nup ENTER\nwait 3\n", 5);
  erased.Play();
  EXPECT_TRUE(RowsBlank(erased.Video(), 15, 25));
  EXPECT_EQ(TextAt(erased.Video(), 8, 19, 3), "FIN");
  EXPECT_EQ(TextAt(erased.Video(), 14, 11, 20), "!!! NUEVO RECORD !!!");
  EXPECT_EQ(erased.run.program->playerName, "NNNNNNNN");
}

TEST_F(EndOfGameTest, ALostGameEndsOnItsScoreAndGoesBackToTheMenu) {
  // Nobody plays: the beasts and the hunger end the game sooner or later, with 0 points.
  const std::string play = "wait 30\ndown 1\nwait 15\nup 1\nwait 20000\n";
  ProgramRun ended(data.Directory(), play);
  ASSERT_EQ(ended.program->screen, Screen::kEnd);
  EXPECT_EQ(TextAt(ended.machine->Video(), 8, 19, 3), "FIN");
  EXPECT_EQ(TextAt(ended.machine->Video(), 12, 14, 11), "PUNTOS:  0 ");
  ProgramRun back(data.Directory(), play + "type x\nwait 10\n");
  EXPECT_EQ(back.program->screen, Screen::kMenu);
  EXPECT_EQ(back.machine->Keyboard().Vector(), platform::kResidentKeyboardHandler);
  EXPECT_EQ(back.program->records.recordScore, (std::array<std::int16_t, 7>{}));
}

}  // namespace
}  // namespace estirpe::shell
