// The headless host's clock and script, and what its output commands write.

#include <gtest/gtest.h>

#include <sstream>

#include "host/headless/HeadlessHost.h"

namespace estirpe::host::headless {
namespace {

// Builds hosts from in-memory scripts and steps them by hand, alternating TakeEvents with Wait and
// passing each returned time into the next call. The times that come back are checked against the
// script's own waits.
Script Parse(const std::string& text) {
  std::istringstream input(text);
  return ParseScript(input, "test");
}

TEST(HeadlessHost, TimeRunsToTheDeadlineButStopsAtTheScriptsActions) {
  HeadlessHost host(Parse("wait 2\ndown A\nwait 1\n"));
  EXPECT_TRUE(host.TakeEvents(0).empty());
  // The key comes at tick 2: time stops there.
  const Cycles keyAt = host.Wait(0, 10 * kCyclesPerTick);
  EXPECT_EQ(keyAt, 2 * kCyclesPerTick);
  const std::vector<Event> events = host.TakeEvents(keyAt);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(std::get<KeyEvent>(events[0]).down);
  EXPECT_TRUE(std::holds_alternative<TextEvent>(events[1]));
  EXPECT_EQ(host.Wait(keyAt, keyAt + 100), keyAt + 100);
  // The script's waits add up to 2 + 1 = 3 ticks, so a deadline of 100 is cut to tick 3, and the
  // next Wait throws.
  EXPECT_EQ(host.Wait(keyAt + 100, 100 * kCyclesPerTick), 3 * kCyclesPerTick);
  EXPECT_TRUE(host.TakeEvents(3 * kCyclesPerTick).empty());
  EXPECT_THROW(host.Wait(3 * kCyclesPerTick, 100 * kCyclesPerTick), ScriptFinished);
}

TEST(HeadlessHost, WithoutEndingWithItsScriptTimeGoesOnAfterIt) {
  HeadlessHost host(Parse("wait 1\n"), {}, false);
  host.TakeEvents(0);
  // The script's end at tick 1 still interrupts this wait; the following one reaches its deadline.
  EXPECT_EQ(host.Wait(0, 5 * kCyclesPerTick), kCyclesPerTick);
  host.TakeEvents(kCyclesPerTick);
  EXPECT_EQ(host.Wait(kCyclesPerTick, 5 * kCyclesPerTick), 5 * kCyclesPerTick);
}

}  // namespace
}  // namespace estirpe::host::headless
