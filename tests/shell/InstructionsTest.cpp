// The instructions screen: the centring of its lines, its title bar and colours, and how it
// is left.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "shell/DataTable.h"
#include "shell/Routines.h"
#include "support/DataFixture.h"
#include "support/MachineRun.h"
#include "support/ProgramRun.h"

namespace estirpe::shell {
namespace {

using testing::DataFixture;
using testing::ProgramRun;
using testing::TextAt;

// Menu key 3, held until the menu has seen it.
constexpr const char* kOpen = "wait 30\ndown 3\nwait 15\nup 3\nwait 5\n";

// Start column of each instruction line, rows 3 to 22; an empty line's blanks reach 19.
constexpr std::array<int, 20> kColumns = {4,  4, 4, 20, 4, 6, 4,  2, 3,  2,
                                          20, 6, 8, 20, 5, 1, 20, 2, 20, 6};
// The paragraphs after the first, by their rows.
struct Paragraph {
  int first;
  int last;
};
constexpr std::array<Paragraph, 5> kLaterParagraphs = {
    {{7, 12}, {14, 15}, {17, 18}, {20, 20}, {22, 22}}};

TEST(InstructionColumn, CentresEveryLineWithHalvesGoingToTheEvenNeighbour) {
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    EXPECT_EQ(InstructionColumn(DataItem(kInstructionsItem + i)), kColumns[i])
        << DataItem(kInstructionsItem + i);
  }
  // 4.5, 5.5, 2.5 and 1.5, then lines too long to centre.
  EXPECT_EQ(InstructionColumn(std::string(32, 'X')), 4);
  EXPECT_EQ(InstructionColumn(std::string(30, 'X')), 6);
  EXPECT_EQ(InstructionColumn(std::string(36, 'X')), 2);
  EXPECT_EQ(InstructionColumn(std::string(38, 'X')), 2);
  EXPECT_EQ(InstructionColumn(std::string(40, 'X')), 1);
  EXPECT_EQ(InstructionColumn(std::string(60, 'X')), 1);
}

class InstructionsTest : public ::testing::Test {
 protected:
  DataFixture data{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(InstructionsTest, ShowsTheTitleBarAndTheCentredLines) {
  ProgramRun run(data.Directory(), std::string(kOpen) + "wait 100\n");
  ASSERT_EQ(run.program->screen, Screen::kInstructions);
  const platform::Video& video = run.machine->Video();
  EXPECT_EQ(video.Mode(), platform::VideoMode::kText40);
  EXPECT_EQ(TextAt(video, 1, 1, 40),
            std::string(11, ' ') + " INSTRUCCIONES " + std::string(14, ' '));
  for (int column = 1; column <= 40; ++column) {
    const bool title = column >= 12 && column <= 26;
    EXPECT_EQ(video.AttributeAt(1, column), title ? 0x0F : 0x4F) << column;
    EXPECT_EQ(video.AttributeAt(2, column), 0x0F) << column;
  }
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    const int row = 3 + static_cast<int>(i);
    const std::string line(DataItem(kInstructionsItem + i));
    const int start = kColumns[i];
    std::string expected = std::string(static_cast<std::size_t>(start - 1), ' ') + line;
    expected.resize(40, ' ');
    EXPECT_EQ(TextAt(video, row, 1, 40), expected) << row;
    // The blanks before a line take the line's colours.
    if (!line.empty()) {
      EXPECT_EQ(video.AttributeAt(row, 1), video.AttributeAt(row, start)) << row;
    }
  }
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(TextAt(video, row, 1, 40), std::string(40, ' '));
  EXPECT_EQ(video.CursorRow(), 23);
  EXPECT_EQ(video.CursorColumn(), 1);
}

TEST_F(InstructionsTest, FirstParagraphYellowTheOthersARandomBrightColourEach) {
  std::set<std::uint8_t> seen;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    ProgramRun run(data.Directory(), std::string(kOpen) + "wait 10\n", seed);
    const platform::Video& video = run.machine->Video();
    for (int row = 3; row <= 5; ++row) EXPECT_EQ(video.AttributeAt(row, 10), 0x0E) << row;
    for (const Paragraph& paragraph : kLaterParagraphs) {
      const std::uint8_t colour = video.AttributeAt(paragraph.first, 10);
      EXPECT_GE(colour, 0x0A) << paragraph.first;
      EXPECT_LE(colour, 0x0F) << paragraph.first;
      for (int row = paragraph.first; row <= paragraph.last; ++row) {
        EXPECT_EQ(video.AttributeAt(row, 10), colour) << row;
      }
      seen.insert(colour);
    }
  }
  EXPECT_GE(seen.size(), 4u);
}

TEST_F(InstructionsTest, ATypedKeyAfterEveryKeyIsReleasedLeavesForTheMenu) {
  // Typed while the 3 is still held, a key does nothing.
  ProgramRun held(data.Directory(), "wait 30\ndown 3\nwait 15\ntype x\nup 3\nwait 10\n");
  EXPECT_EQ(held.program->screen, Screen::kInstructions);
  ProgramRun stays(data.Directory(), std::string(kOpen) + "wait 500\n");
  EXPECT_EQ(stays.program->screen, Screen::kInstructions);
  ProgramRun left(data.Directory(), std::string(kOpen) + "type x\nwait 10\n");
  EXPECT_EQ(left.program->screen, Screen::kMenu);
  EXPECT_EQ(left.machine->Video().Mode(), platform::VideoMode::kGraphics);
  EXPECT_EQ(left.machine->Keyboard().Vector(), platform::kResidentKeyboardHandler);
}

}  // namespace
}  // namespace estirpe::shell
