#include "host/sdl/StreamTimeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace estirpe::host::sdl {
namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kBlock = 512;
constexpr std::int64_t kLatency = kRate * StreamTimeline::kLatencyMs / 1000;

TEST(StreamTimeline, StartsALatencyBehindTheClockThenFollowsTheDevice) {
  StreamTimeline timeline(kRate);
  std::int64_t now = 100000;
  ASSERT_EQ(timeline.Next(now, kBlock), now - kLatency);
  std::int64_t expected = now - kLatency + kBlock;
  now += kBlock;
  for (int block = 0; block < 2000; ++block) {
    // Callbacks come early and late by a few milliseconds; the stream does not notice.
    const std::int64_t jitter = (block % 3 - 1) * kRate * 4 / 1000;
    ASSERT_EQ(timeline.Next(now + jitter, kBlock), expected) << block;
    expected += kBlock;
    now += kBlock;
  }
}

TEST(StreamTimeline, ALargeBlockDeviceAsksUnevenlyAndTheStreamRunsOnUnbroken) {
  // A sound server's device of 4096-sample blocks calls back a quarter block early or late;
  // with bounds of a 512-sample device every one of those would slew or jump the stream.
  constexpr std::int64_t kLarge = 4096;
  StreamTimeline timeline(kRate, 105, static_cast<int>(kLarge));
  std::int64_t now = 100000;
  std::int64_t expected = timeline.Next(now, kLarge) + kLarge;
  for (int block = 0; block < 500; ++block) {
    now += kLarge;
    const std::int64_t jitter = (block % 3 - 1) * kLarge / 4;
    ASSERT_EQ(timeline.Next(now + jitter, kLarge), expected) << block;
    expected += kLarge;
  }
}

TEST(StreamTimeline, ADeviceThatRunsFastIsHeldNearTheClock) {
  // 512 samples taken every 480 samples of host time: 6.7% fast.
  StreamTimeline timeline(kRate);
  std::int64_t now = 0;
  std::int64_t end = timeline.Next(now, kBlock) + kBlock;
  for (int block = 1; block < 3000; ++block) {
    now += 480;
    const std::int64_t first = timeline.Next(now, kBlock);
    // Small steps in the timeline only, never a jump...
    ASSERT_LE(std::llabs(first - end), kBlock / 8) << block;
    // ...and never far from where the clock says the stream should be.
    ASSERT_LE(std::llabs(first - (now - kLatency)), kRate * (StreamTimeline::kSlewMs + 2) / 1000)
        << block;
    end = first + kBlock;
  }
}

TEST(StreamTimeline, JumpsAfterAStall) {
  StreamTimeline timeline(kRate);
  timeline.Next(0, kBlock);
  timeline.Next(kBlock, kBlock);
  const std::int64_t now = kBlock * 2 + kRate / 5;  // 200 ms with no callback
  EXPECT_EQ(timeline.Next(now, kBlock), now - kLatency);
  EXPECT_EQ(timeline.Next(now + kBlock, kBlock), now - kLatency + kBlock);
}

}  // namespace
}  // namespace estirpe::host::sdl
