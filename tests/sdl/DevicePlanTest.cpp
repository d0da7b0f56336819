#include "host/sdl/DevicePlan.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace estirpe::host::sdl {
namespace {

constexpr int kRate = 48000;
constexpr std::int64_t Ms(std::int64_t ms) {
  return ms * kRate / 1000;
}

// A tune of notes of `noteMs` each, with a rest of `restMs` after every `notesPerRest`, queued
// one after another from `start` for `totalMs`. Returns where it ends.
std::int64_t QueueTune(DevicePlan& plan, std::int64_t start, int noteMs, int restMs,
                       int notesPerRest, int totalMs) {
  std::int64_t at = start;
  for (int note = 1; at < start + Ms(totalMs); ++note) {
    const bool rest = note % (notesPerRest + 1) == 0;
    const std::int64_t length = Ms(rest ? restMs : noteMs);
    plan.Queued(at, rest ? at : at + length, at + length);
    at += length;
  }
  return at;
}

TEST(DevicePlan, RestsAfterALongSilenceAndWakesQuickForASound) {
  DevicePlan plan(kRate);
  const std::int64_t rest = Ms(DevicePlan::kRestAfterMs);
  // Nothing has sounded yet: the device opened at the start may go at once.
  EXPECT_EQ(plan.Wanted(Gear::kQuick, Ms(100)), Gear::kRest);
  EXPECT_EQ(plan.Wanted(Gear::kRest, Ms(200)), Gear::kRest);
  // A beep, as a key makes: a quick device, kept through the beep and a silence after it.
  const std::int64_t beep = Ms(10000);
  plan.Queued(beep, beep + Ms(6), beep + Ms(6));
  EXPECT_EQ(plan.Wanted(Gear::kRest, beep + Ms(1)), Gear::kQuick);
  EXPECT_EQ(plan.Wanted(Gear::kQuick, beep + Ms(500)), Gear::kQuick);
  EXPECT_EQ(plan.Wanted(Gear::kQuick, beep + rest), Gear::kQuick);
  EXPECT_EQ(plan.Wanted(Gear::kQuick, beep + rest + Ms(1000)), Gear::kRest);
}

TEST(DevicePlan, MusicMovesToTheRelaxedDeviceInOneOfItsRestsOnly) {
  struct Case {
    const char* what;
    int restMs;
    Gear wanted;
  };
  const Case cases[] = {
      {"rests long enough for the change", 180, Gear::kRelaxed},
      {"rests too short: the change would cut notes", 60, Gear::kQuick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DevicePlan plan(kRate);
    const std::int64_t start = Ms(100);
    QueueTune(plan, start, 160, c.restMs, 3, 6000);
    Gear open = plan.Wanted(Gear::kRest, start + Ms(1));
    EXPECT_EQ(open, Gear::kQuick);
    // Looked at every 5 ms, as the program polls: inside a note the device stays as it is.
    bool changedInANote = false;
    for (std::int64_t now = start; now < start + Ms(5500); now += Ms(5)) {
      const Gear next = plan.Wanted(open, now);
      const std::int64_t into = (now - start) % Ms(3 * 160 + c.restMs);
      if (next != open && into < Ms(3 * 160)) changedInANote = true;
      open = next;
    }
    EXPECT_FALSE(changedInANote);
    EXPECT_EQ(open, c.wanted);
  }
}

TEST(DevicePlan, ARelaxedDeviceGivesWayToAQuickOneOnlyAfterEnoughSilence) {
  struct Case {
    const char* what;
    int silenceMs;   // between the music's end and a beep
    int lookLateMs;  // how long after the beep's start the plan is asked
    Gear wanted;
  };
  const Case cases[] = {
      {"a long silence", 1000, 1, Gear::kQuick},
      {"a silence shorter than what the relaxed device holds", 150, 1, Gear::kRelaxed},
      {"a beep already begun longer ago than the quick device's latency", 1000, 200,
       Gear::kRelaxed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DevicePlan plan(kRate);
    const std::int64_t end = QueueTune(plan, 0, 160, 0, 1000, 3000);
    ASSERT_EQ(plan.Wanted(Gear::kRest, Ms(2500)), Gear::kRelaxed);
    const std::int64_t beep = end + Ms(c.silenceMs);
    plan.Queued(beep, beep + Ms(6), beep + Ms(6));
    EXPECT_EQ(plan.Wanted(Gear::kRelaxed, beep + Ms(c.lookLateMs)), c.wanted);
  }
}

}  // namespace
}  // namespace estirpe::host::sdl
