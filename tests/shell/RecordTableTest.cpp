// The record table: how a score enters it, and its screen.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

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

using Entries = std::vector<std::pair<std::int16_t, std::string>>;

void SetTable(RecordTable& records, const Entries& entries) {
  for (std::size_t i = 1; i <= 6; ++i) {
    records.recordScore.at(i) = entries.at(i - 1).first;
    records.recordName.at(i) = entries.at(i - 1).second;
  }
}

Entries Table(const RecordTable& records) {
  Entries entries;
  for (std::size_t i = 1; i <= 6; ++i) {
    entries.emplace_back(records.recordScore.at(i), records.recordName.at(i));
  }
  return entries;
}

struct InsertCase {
  const char* what;
  Entries before;
  std::int16_t score;
  std::string name;
  Entries after;
  std::pair<std::int16_t, std::string> left;  // score and playerName after the call
};

TEST(InsertRecord, CarriesEachDisplacedEntryDownByTheStrictRule) {
  const Entries fresh = {{0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}};
  const Entries tens = {{100, "A"}, {50, "B"}, {50, "C"}, {10, "D"}, {0, "E"}, {0, "F"}};
  const std::vector<InsertCase> cases = {
      {"first game of the run",
       fresh,
       115,
       "ANA",
       {{115, "ANA"}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}},
       {0, ""}},
      {"a score of 0 is no record", fresh, 0, "CERO", fresh, {0, "CERO"}},
      {"equal scores pushed down change order",
       tens,
       70,
       "X",
       {{100, "A"}, {70, "X"}, {50, "C"}, {50, "B"}, {10, "D"}, {0, "F"}},
       {0, "E"}},
      {"equal to the sixth changes nothing",
       {{100, "A"}, {90, "B"}, {80, "C"}, {70, "D"}, {60, "E"}, {10, "F"}},
       10,
       "X",
       {{100, "A"}, {90, "B"}, {80, "C"}, {70, "D"}, {60, "E"}, {10, "F"}},
       {10, "X"}},
      {"a new score lands below its equals",
       {{10, "P"}, {5, "A"}, {5, "B"}, {3, "C"}, {2, "D"}, {1, "E"}},
       7,
       "X",
       {{10, "P"}, {7, "X"}, {5, "B"}, {5, "A"}, {3, "C"}, {2, "D"}},
       {1, "E"}},
      {"the same score twice",
       {{200, "UNO"}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}},
       200,
       "DOS",
       {{200, "UNO"}, {200, "DOS"}, {0, ""}, {0, ""}, {0, ""}, {0, ""}},
       {0, ""}},
      {"a score below every entry", tens, -3, "N", tens, {-3, "N"}},
  };
  for (const InsertCase& c : cases) {
    MachineRun run({}, "");
    Program& program = *run.program;
    SetTable(program.records, c.before);
    program.game.score = c.score;
    program.playerName = c.name;
    InsertRecord(program);
    EXPECT_EQ(Table(program.records), c.after) << c.what;
    EXPECT_EQ(program.game.score, c.left.first) << c.what;
    EXPECT_EQ(program.playerName, c.left.second) << c.what;
  }
}

class RecordTableTest : public ::testing::Test {
 protected:
  DataFixture data{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// Menu key 4, held until the menu has seen it.
constexpr const char* kOpen = "wait 30\ndown 4\nwait 15\nup 4\nwait 5\n";

constexpr std::uint8_t kGreen = 0x0A;
constexpr std::uint8_t kCyan = 0x0B;
constexpr std::uint8_t kYellow = 0x0E;

TEST_F(RecordTableTest, AtStartUpShowsSixKramunesWithNoughtAndStoresTheName) {
  ProgramRun run(data.Directory(), std::string(kOpen) + "wait 50\n");
  ASSERT_EQ(run.program->screen, Screen::kRecords);
  const platform::Video& video = run.machine->Video();
  EXPECT_EQ(video.Mode(), platform::VideoMode::kText40);
  EXPECT_EQ(TextAt(video, 6, 12, 18), " TABLA DE RECORDS ");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 40; ++column) {
      const bool box = row >= 5 && row <= 7 && column >= 12 && column <= 29;
      if (row < 11 || row % 2 == 0) {
        EXPECT_EQ(video.AttributeAt(row, column), box ? 0x71 : 0x0F) << row << "," << column;
      }
    }
  }
  EXPECT_EQ(TextAt(video, 5, 12, 18), std::string(18, ' '));
  EXPECT_EQ(TextAt(video, 7, 12, 18), std::string(18, ' '));
  for (int i = 1; i <= 6; ++i) {
    const int row = 9 + 2 * i;
    EXPECT_EQ(TextAt(video, row, 1, 40), std::string(10, ' ') + " " + std::to_string(i) +
                                             " - KRAMUNE      0" + std::string(11, ' '))
        << row;
    for (int column = 11; column <= 15; ++column) EXPECT_EQ(video.AttributeAt(row, column), kGreen);
    for (int column = 16; column <= 22; ++column) {
      EXPECT_EQ(video.AttributeAt(row, column), kYellow);
    }
    EXPECT_EQ(video.AttributeAt(row, 28), kCyan);
    EXPECT_EQ(video.AttributeAt(row, 29), kCyan);
    EXPECT_EQ(run.program->records.recordName.at(static_cast<std::size_t>(i)), "KRAMUNE");
  }
}

TEST_F(RecordTableTest, NamesFromColumnSixteenAndScoresEndingInColumnTwentyNine) {
  MachineRun run(data.Directory(), std::string(kOpen) + "wait 20\n");
  SetTable(
      run.program->records,
      {{1000, "MU\xA5OZ"}, {250, "PEPE"}, {0, ""}, {0, "ABCDEFGH"}, {-5, "Z"}, {-32768, "\x80"}});
  EXPECT_FALSE(run.Run(shell::Run));
  const platform::Video& video = run.machine->Video();
  EXPECT_EQ(TextAt(video, 11, 11, 19), " 1 - MU\xA5OZ     1000");
  EXPECT_EQ(TextAt(video, 13, 11, 19), " 2 - PEPE       250");
  EXPECT_EQ(TextAt(video, 15, 11, 19), " 3 - KRAMUNE      0");
  EXPECT_EQ(TextAt(video, 17, 11, 19), " 4 - ABCDEFGH     0");
  EXPECT_EQ(TextAt(video, 19, 11, 19), " 5 - Z           -5");
  EXPECT_EQ(TextAt(video, 21, 11, 19), " 6 - \x80       -32768");
  EXPECT_EQ(video.AttributeAt(11, 25), kCyan);
  EXPECT_EQ(video.AttributeAt(11, 24), 0x0F);
  EXPECT_EQ(video.AttributeAt(17, 23), kYellow);
  EXPECT_EQ(video.AttributeAt(21, 24), kCyan);
  EXPECT_EQ(run.program->records.recordName.at(3), "KRAMUNE");
  EXPECT_EQ(run.program->records.recordScore.at(6), -32768);
}

TEST_F(RecordTableTest, ATypedKeyAfterEveryKeyIsReleasedLeavesForTheMenu) {
  ProgramRun held(data.Directory(), "wait 30\ndown 4\nwait 15\ntype x\nup 4\nwait 10\n");
  EXPECT_EQ(held.program->screen, Screen::kRecords);
  ProgramRun left(data.Directory(), std::string(kOpen) + "type x\nwait 10\n");
  EXPECT_EQ(left.program->screen, Screen::kMenu);
  EXPECT_EQ(left.machine->Video().Mode(), platform::VideoMode::kGraphics);
  EXPECT_EQ(left.machine->Keyboard().Vector(), platform::kResidentKeyboardHandler);
}

}  // namespace
}  // namespace estirpe::shell
