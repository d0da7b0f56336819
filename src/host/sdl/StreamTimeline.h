#pragma once
// Which part of the sound stream the audio device gets next. The stream is the host clock's
// timeline in samples; the device plays it a fixed latency late, following its own clock from
// block to block and drawn back to the host's when the two part.

#include <cstdint>

namespace estirpe::host::sdl {

class StreamTimeline {
 public:
  static constexpr int kLatencyMs = 40;
  // Farther apart than this, the stream is drawn back a little at each block...
  static constexpr int kSlewMs = 10;
  // ...and farther than this (a stalled device, a suspended machine) it jumps.
  static constexpr int kJumpMs = 50;

  // A device that asks for blocks of `blockSamples` asks for them that much off its own pace:
  // the bounds above grow to half a block and two blocks for it.
  explicit StreamTimeline(int sampleRate, int latencyMs = kLatencyMs, int blockSamples = 0);

  // The first stream sample of the next block of `size`, asked for when the host clock reads
  // `nowSample`.
  std::int64_t Next(std::int64_t nowSample, std::int64_t size);

 private:
  std::int64_t latency_;
  std::int64_t slew_;
  std::int64_t jump_;
  std::int64_t position_ = 0;
  bool anchored_ = false;
};

}  // namespace estirpe::host::sdl
