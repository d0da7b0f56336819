// Delays count changes of the timer tick, and polling loops move time on.

#include <gtest/gtest.h>

#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "support/FakeHost.h"

namespace estirpe::platform {
namespace {

using testing::FakeHost;

TEST(Delay, WaitsForTheNearestWholeNumberOfTickChanges) {
  struct Case {
    double seconds;
    std::int64_t changes;
  };
  for (const Case c : {Case{0.056, 1}, Case{0.5, 9}, Case{1.0, 18}, Case{2.0, 36}, Case{0.0, 0},
                       Case{0.02, 0}, Case{0.03, 1}}) {
    FakeHost host;
    Machine machine(host, {});
    // Half-way through a tick: the first change comes after half a tick.
    host.RunTo(machine, 5 * host::kCyclesPerTick + host::kCyclesPerTick / 2);
    machine.Delay(c.seconds);
    EXPECT_EQ(machine.TickCount(), 5 + c.changes) << c.seconds << " s";
    EXPECT_EQ(machine.Now() % host::kCyclesPerTick, c.changes == 0 ? host::kCyclesPerTick / 2 : 0);
  }
}

TEST(Delay, NegativeIsAnIllegalFunctionCall) {
  FakeHost host;
  Machine machine(host, {});
  try {
    machine.Delay(-1);
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.Number(), 5);
  }
}

TEST(Poll, SleepsAMillisecondWhileThingsHappenAndLongerOnceAllIsQuiet) {
  FakeHost host;
  Machine machine(host, {});
  machine.Poll();
  EXPECT_EQ(machine.Now(), Machine::kIdleCycles);
  host.Key(machine.Now() + 10, 30, true);
  machine.Poll();  // the key ends the sleep when it comes...
  EXPECT_EQ(machine.Now(), Machine::kIdleCycles + 10);
  machine.Poll();  // ...and is taken in at the next look, without a sleep
  EXPECT_EQ(machine.Now(), Machine::kIdleCycles + 10);
  const host::Cycles keyAt = machine.Now();
  while (machine.Now() - keyAt < Machine::kQuietAfterCycles) machine.Poll();
  const host::Cycles quietFrom = machine.Now();
  machine.Poll();
  EXPECT_EQ(machine.Now() - quietFrom, Machine::kQuietIdleCycles);
  host.Key(machine.Now() + 100, 30, false);  // a key ends the long sleep when it comes
  machine.Poll();
  EXPECT_EQ(machine.Now() - quietFrom, Machine::kQuietIdleCycles + 100);
  machine.Poll();
  const host::Cycles afterKey = machine.Now();
  machine.Poll();
  EXPECT_EQ(machine.Now() - afterKey, Machine::kIdleCycles);
}

TEST(Present, OnlyWhenThePictureChangesOrTheBlinkTurns) {
  FakeHost host;
  Machine machine(host, {});
  machine.Sync();
  machine.Sync();
  EXPECT_EQ(host.presents, 1);
  machine.Video().Print("A");
  machine.Sync();
  EXPECT_EQ(host.presents, 2);
  host.RunTo(machine,
             host::kTimerHz / 2);  // past the first half of the blink cycle: nothing blinks
  machine.Sync();
  EXPECT_EQ(host.presents, 2);
  machine.Video().SetTextForeground(28);
  machine.Video().Print("?");
  machine.Sync();
  host.RunTo(machine, host::kTimerHz * 3 / 4);  // the next turn of the blink changes the picture
  machine.Sync();
  EXPECT_EQ(host.presents, 4);
  machine.Video().SetGraphicsMode();
  machine.Sync();
  host.RunTo(machine, host::kTimerHz * 3 / 2);  // the blink does not matter on the graphics screen
  machine.Sync();
  EXPECT_EQ(host.presents, 5);
}

TEST(Present, BlinkingTextGoesOnBlinkingThroughALongDelay) {
  FakeHost host;
  Machine machine(host, {});
  machine.Video().SetTextMode(40);
  machine.Video().SetTextForeground(28);
  machine.Video().Print("?");
  machine.Delay(2.0);  // 2 s hold 7 turns of the blink, one every 16 frames at 59.92 Hz
  EXPECT_EQ(host.presents, 1 + 7);
}

}  // namespace
}  // namespace estirpe::platform
