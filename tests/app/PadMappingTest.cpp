// What a gamepad's presses mean: the rules by screen and keyboard handler, and the context
// read off the real program at the moments that matter.

#include "app/PadMapping.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/DataFixture.h"
#include "support/ProgramRun.h"

namespace estirpe::app {
namespace {

using host::PadInput;
using shell::Screen;
using testing::DataFixture;
using testing::ProgramRun;

// The scan code of each input, in the order of PadInput: up, down, left, right, A, B, X, Y,
// Back, Start, other.
using Codes = std::array<int, host::kPadInputCount>;

Codes CodesOf(const PadContext& context) {
  Codes codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = PadKey(context, static_cast<PadInput>(i));
  }
  return codes;
}

// Q A O P, space and F1, the keys before any redefinition; and W S K L Z after one.
constexpr std::array<std::uint8_t, 7> kDefaultKeys = {0, 16, 30, 24, 25, 57, 59};
constexpr std::array<std::uint8_t, 7> kRedefinedKeys = {0, 17, 31, 37, 38, 44, 59};
constexpr Codes kTyped = {28, 28, 28, 28, 28, 28, 28, 28, 1, 28, 28};

TEST(PadKeyTest, MeansTheKeysOfTheScreenAndTheKeysSetNow) {
  struct Case {
    const char* name;
    PadContext context;
    Codes codes;
  };
  const std::vector<Case> cases = {
      {"menu", {Screen::kMenu, true, kDefaultKeys}, {0, 0, 0, 0, 2, 0, 0, 0, 1, 2, 0}},
      {"game", {Screen::kGame, true, kDefaultKeys}, {16, 30, 24, 25, 57, 0, 57, 0, 1, 59, 0}},
      {"game after a redefinition",
       {Screen::kGame, true, kRedefinedKeys},
       {17, 31, 37, 38, 44, 0, 44, 0, 1, 59, 0}},
      {"redefinition", {Screen::kRedefine, true, kDefaultKeys}, {}},
      {"game paused", {Screen::kGame, false, kDefaultKeys}, kTyped},
      {"name of a record", {Screen::kEnd, false, kDefaultKeys}, kTyped},
      {"instructions", {Screen::kInstructions, false, kDefaultKeys}, kTyped},
      // Held while the screen is drawn, a press is a key that has to be let go first, as on
      // the keyboard.
      {"instructions being drawn", {Screen::kInstructions, true, kDefaultKeys}, kTyped},
      {"records being drawn", {Screen::kRecords, true, kDefaultKeys}, kTyped},
      {"start-up", {Screen::kMenu, false, {}}, kTyped},
  };
  for (const Case& c : cases) EXPECT_EQ(CodesOf(c.context), c.codes) << c.name;
}

class PadContextTest : public ::testing::Test {
 protected:
  DataFixture data{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// Menu keys held until the menu has seen them, and the screens' own waits.
constexpr const char* kStart = "wait 30\n";
constexpr const char* kPlay = "down 1\nwait 15\nup 1\nwait 40\n";
constexpr const char* kRedefine = "down 2\nwait 15\nup 2\nwait 12\n";
constexpr const char* kNewKeys =
    "down W\nwait 2\nup W\nwait 2\ndown S\nwait 2\nup S\nwait 2\ndown K\nwait 2\nup K\nwait 2\n"
    "down L\nwait 2\nup L\nwait 2\ndown Z\nwait 2\nup Z\nwait 40\n";
constexpr const char* kPause = "down F1\nwait 2\nup F1\nwait 5\n";
constexpr const char* kInstructions = "down 3\nwait 15\nup 3\nwait 60\n";

TEST_F(PadContextTest, ReadsTheScreenTheHandlerAndTheKeysOfTheProgram) {
  struct Case {
    const char* name;
    std::string script;
    Screen screen;
    bool keyTable;
    std::array<std::uint8_t, 7> keys;
  };
  const std::vector<Case> cases = {
      {"menu", kStart, Screen::kMenu, true, kDefaultKeys},
      {"game", std::string(kStart) + kPlay, Screen::kGame, true, kDefaultKeys},
      {"game after a redefinition", std::string(kStart) + kRedefine + kNewKeys + kPlay,
       Screen::kGame, true, kRedefinedKeys},
      {"game paused", std::string(kStart) + kPlay + kPause, Screen::kGame, false, kDefaultKeys},
      {"instructions", std::string(kStart) + kInstructions, Screen::kInstructions, false,
       kDefaultKeys},
  };
  for (const Case& c : cases) {
    ProgramRun run(data.Directory(), c.script);
    const PadContext context = ContextOf(*run.program);
    EXPECT_EQ(context.screen, c.screen) << c.name;
    EXPECT_EQ(context.keyTable, c.keyTable) << c.name;
    EXPECT_EQ(context.keys, c.keys) << c.name;
  }
}

TEST_F(PadContextTest, TheHostsMappingReadsTheProgramAtEachPress) {
  ProgramRun run(data.Directory(), std::string(kStart) + kRedefine + kNewKeys);
  const host::PadMapping mapping = PadMappingFor(*run.program);
  ASSERT_EQ(run.program->screen, Screen::kMenu);
  EXPECT_EQ(mapping(PadInput::kA), 2);
  // The program moves on: the same mapping follows it.
  run.program->screen = Screen::kGame;
  EXPECT_EQ(mapping(PadInput::kLeft), 37);
  EXPECT_EQ(mapping(PadInput::kA), 44);
}

}  // namespace
}  // namespace estirpe::app
