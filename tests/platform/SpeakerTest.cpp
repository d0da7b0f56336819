// Tones and music strings on the speaker queue.

#include <gtest/gtest.h>

#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "support/FakeHost.h"

namespace estirpe::platform {
namespace {

using testing::FakeHost;

int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& error) {
    return error.Number();
  }
  return 0;
}

TEST(Tone, DurationIsTicksTimes32RoundedAndAtLeastOneStep) {
  struct Case {
    double ticks;
    std::int32_t steps;
  };
  for (const Case c : {Case{0.1, 3}, Case{0.2, 6}, Case{0.3, 10}, Case{0.4, 13}, Case{1, 32},
                       Case{0.01, 1}, Case{0, 1}}) {
    FakeHost host;
    Machine machine(host, {});
    machine.Tone(900, c.ticks);
    ASSERT_EQ(host.sounds.size(), 1u);
    EXPECT_EQ(host.sounds[0].soundSteps, c.steps) << c.ticks;
    EXPECT_EQ(host.sounds[0].silentSteps, 0);
  }
}

TEST(Tone, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  FakeHost host;
  Machine machine(host, {});
  EXPECT_EQ(ErrorOf([&] { machine.Tone(36.9, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { machine.Tone(40000, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { machine.Tone(440, -1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { machine.Tone(37, 1); }), 0);
  EXPECT_EQ(host.sounds.size(), 1u);
}

TEST(Tone, QueuesInOrderAndWaitsOnlyWhenTheQueueIsFull) {
  FakeHost host;
  Machine machine(host, {});
  // The first entry sounds at once and leaves the queue; 32 more fill it.
  for (int i = 0; i < 33; ++i) machine.Tone(1000, 1);
  EXPECT_EQ(host.Now() / host::kCyclesPerStep, 0);
  EXPECT_EQ(machine.QueuedNotes(), 32);
  machine.Tone(1000, 1);  // no room until the first entry ends after 32 steps
  EXPECT_EQ(host.Now() / host::kCyclesPerStep, 32);
  for (std::size_t i = 0; i < host.sounds.size(); ++i) {
    EXPECT_EQ(host.sounds[i].startStep, static_cast<std::int64_t>(32 * i));
  }
}

TEST(Music, NoteLengthsAtTempo250) {
  FakeHost host;
  Machine machine(host, {});
  machine.Play("T250O2 C4D6 P4 E1 G64");
  ASSERT_EQ(host.sounds.size(), 5u);
  struct Expected {
    double hz;
    std::int32_t sound, silent;
  };
  const Expected expected[] = {
      {264.0, 122, 17}, {297.0, 82, 11}, {0.0, 0, 139}, {330.1, 490, 69}, {396.0, 7, 1}};
  std::int64_t start = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(host.sounds[i].frequency, expected[i].hz, 0.05) << i;
    EXPECT_EQ(host.sounds[i].soundSteps, expected[i].sound) << i;
    EXPECT_EQ(host.sounds[i].silentSteps, expected[i].silent) << i;
    EXPECT_EQ(host.sounds[i].startStep, start) << i;
    start += expected[i].sound + expected[i].silent;
  }
}

TEST(Music, ReturnsWhenNothingWaitsAndTheLastNoteHasTenStepsLeft) {
  FakeHost host;
  Machine machine(host, {});
  machine.Play("T250O2 C6C6");  // two notes of 93 steps
  EXPECT_EQ(host.Now() / host::kCyclesPerStep, 93 + 93 - 10);
  EXPECT_EQ(machine.QueuedNotes(), 0);
  machine.Play("C6");  // follows without a gap
  EXPECT_EQ(host.sounds.back().startStep, 186);
}

TEST(Music, TempoAndOctaveCarryOverAndDefaultsApply) {
  FakeHost host;
  Machine machine(host, {});
  machine.Play("C");  // tempo 120, octave 4, length 4
  EXPECT_NEAR(host.sounds[0].frequency, 1193182.0 / (18078 >> 4), 1e-9);
  EXPECT_EQ(host.sounds[0].soundSteps + host.sounds[0].silentSteps, 139825 / 120 / 4);
  machine.Play("T250O2");
  machine.Play("G4");
  EXPECT_NEAR(host.sounds[1].frequency, 396.0, 0.05);
  EXPECT_EQ(host.sounds[1].soundSteps, 122);
}

TEST(Music, AnythingOutsideTheNotationIsAnIllegalFunctionCall) {
  for (const char* bad : {"X", "T31", "T256", "O7", "C0", "C65", "P", "P0", "T", "A4", "c4",
                          "C99999999999", "T250O2 C6 ;"}) {
    FakeHost host;
    Machine machine(host, {});
    EXPECT_EQ(ErrorOf([&] { machine.Play(bad); }), kIllegalFunctionCall) << bad;
    EXPECT_TRUE(host.sounds.empty()) << bad;
  }
}

TEST(Music, AFailedStringLeavesTempoAndOctaveAsTheyWere) {
  FakeHost host;
  Machine machine(host, {});
  EXPECT_EQ(ErrorOf([&] { machine.Play("T250O2 X"); }), kIllegalFunctionCall);
  machine.Play("C4");
  EXPECT_EQ(host.sounds[0].soundSteps + host.sounds[0].silentSteps, 139825 / 120 / 4);
}

}  // namespace
}  // namespace estirpe::platform
