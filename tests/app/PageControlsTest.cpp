// What the page's touch controls mean, and which of them it shows, read off the real program.

#include "app/PageControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DataFixture.h"
#include "support/ProgramRun.h"

namespace estirpe::app {
namespace {

using host::web::Control;
using host::web::Panel;
using shell::Screen;
using testing::DataFixture;
using testing::ProgramRun;

TEST(ControlKeyTest, TheActionKeysAsSetNowAndTheFixedKeysOfTheChoices) {
  // W S K L Z and F1, after a redefinition.
  const PadContext context{Screen::kGame, true, {0, 17, 31, 37, 38, 44, 59}};
  const std::vector<std::pair<Control, int>> cases = {
      {Control::kUp, 17},   {Control::kDown, 31},  {Control::kLeft, 37}, {Control::kRight, 38},
      {Control::kClub, 44}, {Control::kPause, 59}, {Control::kMenu1, 2}, {Control::kMenu5, 6},
      {Control::kEsc, 1},   {Control::kGoOn, 28}};
  for (const auto& [control, code] : cases) {
    EXPECT_EQ(ControlKey(context, control), code) << static_cast<int>(control);
  }
}

class PanelTest : public ::testing::Test {
 protected:
  DataFixture data{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

constexpr const char* kStart = "wait 30\n";
constexpr const char* kPlay = "down 1\nwait 15\nup 1\nwait 40\n";

TEST_F(PanelTest, ShowsWhatTheProgramWaitsFor) {
  struct Case {
    const char* name;
    std::string script;
    Panel panel;
  };
  const std::vector<Case> cases = {
      {"menu", kStart, Panel::kMenu},
      {"game", std::string(kStart) + kPlay, Panel::kGame},
      {"paused", std::string(kStart) + kPlay + "down F1\nwait 2\nup F1\nwait 5\n", Panel::kGoOn},
      {"redefinition", std::string(kStart) + "down 2\nwait 15\nup 2\nwait 12\n", Panel::kKeys},
      {"instructions", std::string(kStart) + "down 3\nwait 15\nup 3\nwait 60\n", Panel::kGoOn},
      {"record table", std::string(kStart) + "down 4\nwait 15\nup 4\nwait 60\n", Panel::kRecords},
  };
  for (const Case& c : cases) {
    ProgramRun run(data.Directory(), c.script);
    EXPECT_EQ(PanelOf(*run.program), c.panel) << c.name;
  }
}

TEST_F(PanelTest, ProgressMovesWhenTheMenuHasTakenAKeyAndWhenTheScreenChanges) {
  ProgramRun run(data.Directory(), kStart);
  const PageControls controls(*run.program);
  const std::uint64_t menu = controls.Progress();
  run.program->shell.menuKey = 2;
  const std::uint64_t taken = controls.Progress();
  EXPECT_NE(taken, menu);
  run.program->screen = Screen::kGame;
  EXPECT_NE(controls.Progress(), taken);
  EXPECT_EQ(controls.KeyOf(Control::kClub), 57);
  EXPECT_EQ(controls.KeyOf(host::PadInput::kStart), 59);
}

}  // namespace
}  // namespace estirpe::app
