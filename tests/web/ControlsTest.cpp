// The page's controls as key events: a tap held until it can have been seen, keys shared by
// several fingers and pads.

#include "host/web/Controls.h"

#include <gtest/gtest.h>

#include <vector>

namespace estirpe::host::web {
namespace {

constexpr Cycles kTick = kCyclesPerTick;

// The key events of one Take, as +code for a press and -code for a release.
std::vector<int> Take(ControlKeys& keys, Cycles now, std::uint64_t progress = 0) {
  std::vector<Event> events;
  keys.Take(now, progress, events);
  std::vector<int> codes;
  for (const Event& event : events) {
    const auto& key = std::get<KeyEvent>(event);
    codes.push_back(key.down ? key.scanCode : -key.scanCode);
  }
  return codes;
}

using Codes = std::vector<int>;

TEST(ControlKeysTest, AQuickTapStaysDownForTheShortestTapAndALongPressAsLongAsItIsHeld) {
  ControlKeys keys;
  keys.Press("club", 57, false, ControlKeys::kShortestTap);
  keys.Lift("club");
  EXPECT_TRUE(keys.HasNews());
  EXPECT_EQ(Take(keys, 10 * kTick), Codes{57});
  EXPECT_FALSE(keys.HasNews());
  EXPECT_EQ(Take(keys, 12 * kTick), Codes{});
  EXPECT_EQ(Take(keys, 13 * kTick), Codes{-57});

  keys.Press("up", 16, false, ControlKeys::kShortestTap);
  EXPECT_EQ(Take(keys, 20 * kTick), Codes{16});
  EXPECT_EQ(Take(keys, 40 * kTick), Codes{});
  keys.Lift("up");
  EXPECT_EQ(Take(keys, 41 * kTick), Codes{-16});
}

TEST(ControlKeysTest, AChoiceStaysDownUntilTheProgramHasMovedOn) {
  ControlKeys keys;
  keys.Press("menu-1", 2, true, ControlKeys::kShortestTap);
  keys.Lift("menu-1");
  EXPECT_EQ(Take(keys, 0, 7), Codes{2});
  // Long after the finger has gone, the menu is still between tunes.
  EXPECT_EQ(Take(keys, 50 * kTick, 7), Codes{});
  EXPECT_EQ(Take(keys, 51 * kTick, 8), Codes{-2});

  // A program that never looks lets go in the end.
  keys.Press("menu-3", 4, true, ControlKeys::kShortestTap);
  keys.Lift("menu-3");
  EXPECT_EQ(Take(keys, 0, 7), Codes{4});
  EXPECT_EQ(Take(keys, ControlKeys::kLongestTap - 1, 7), Codes{});
  EXPECT_EQ(Take(keys, ControlKeys::kLongestTap, 7), Codes{-4});
}

TEST(ControlKeysTest, SourcesPressingOneKeyShareIt) {
  ControlKeys keys;
  keys.Press("pad 0 a", 57, false, 0);
  keys.Press("club", 57, false, 0);
  keys.Press("pad 0 b", 0, false, 0);  // means nothing here: no key, but it counts as down
  EXPECT_EQ(Take(keys, 0), Codes{57});
  keys.Lift("club");
  keys.Lift("pad 0 b");
  EXPECT_EQ(Take(keys, kTick), Codes{});
  keys.Lift("pad 0 a");
  EXPECT_EQ(Take(keys, 2 * kTick), Codes{-57});

  // Pressed again before its key went up, a control's key stays down throughout.
  keys.Press("pause", 59, false, ControlKeys::kShortestTap);
  keys.Lift("pause");
  keys.Press("pause", 59, false, ControlKeys::kShortestTap);
  EXPECT_EQ(Take(keys, 10 * kTick), Codes{59});
  EXPECT_EQ(Take(keys, 20 * kTick), Codes{});
  keys.LiftAll();
  EXPECT_EQ(Take(keys, 21 * kTick), Codes{-59});
}

TEST(ControlNamesTest, ThePagesNamesForControlsAndPadInputs) {
  EXPECT_EQ(ControlNamed("menu-5"), Control::kMenu5);
  EXPECT_EQ(ControlNamed("go-on"), Control::kGoOn);
  EXPECT_EQ(ControlNamed("pad"), std::nullopt);  // the pad presses its directions
  EXPECT_EQ(PadInputNamed("start"), PadInput::kStart);
  EXPECT_EQ(PadInputNamed("Start"), std::nullopt);
  EXPECT_EQ(PanelName(Panel::kGoOn), "go-on");
  EXPECT_EQ(PanelName(Panel::kRecords), "records");
}

}  // namespace
}  // namespace estirpe::host::web
