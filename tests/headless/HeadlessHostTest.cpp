// The headless host's clock and script, and what its output commands write.

#include <gtest/gtest.h>

#include <sstream>

#include "host/headless/HeadlessHost.h"

namespace estirpe::host::headless {
namespace {

Script Parse(const std::string& text) {
  std::istringstream input(text);
  return ParseScript(input, "test");
}

TEST(HeadlessHost, TimeMovesOnlyWhenWaitedForAndStopsAtTheScriptsActions) {
  HeadlessHost host(Parse("wait 2\ndown A\nwait 1\n"));
  EXPECT_EQ(host.Now(), 0);
  host.WaitUntil(10 * kCyclesPerTick);  // the key comes at tick 2: time stops there
  EXPECT_EQ(host.Now(), 2 * kCyclesPerTick);
  const auto down = host.PollEvent();
  ASSERT_TRUE(down.has_value());
  EXPECT_TRUE(std::get<KeyEvent>(*down).down);
  EXPECT_TRUE(std::holds_alternative<TextEvent>(*host.PollEvent()));
  EXPECT_FALSE(host.PollEvent().has_value());
  host.WaitUntil(2 * kCyclesPerTick + 100);
  EXPECT_EQ(host.Now(), 2 * kCyclesPerTick + 100);
  host.WaitUntil(100 * kCyclesPerTick);
  EXPECT_EQ(host.Now(), 3 * kCyclesPerTick);
  EXPECT_THROW(host.WaitUntil(100 * kCyclesPerTick), ScriptFinished);
}

}  // namespace
}  // namespace estirpe::host::headless
