#include "host/sdl/StreamTimeline.h"

#include <algorithm>
#include <cstdlib>

namespace estirpe::host::sdl {

StreamTimeline::StreamTimeline(int sampleRate, int latencyMs, int blockSamples)
    : latency_(std::int64_t{latencyMs} * sampleRate / 1000),
      slew_(std::max<std::int64_t>(std::int64_t{kSlewMs} * sampleRate / 1000, blockSamples / 2)),
      jump_(std::max<std::int64_t>(std::int64_t{kJumpMs} * sampleRate / 1000,
                                   std::int64_t{2} * blockSamples)) {}

std::int64_t StreamTimeline::Next(std::int64_t nowSample, std::int64_t size) {
  const std::int64_t wanted = nowSample - latency_;
  const std::int64_t apart = wanted - position_;
  if (!anchored_ || std::llabs(apart) > jump_) {
    position_ = wanted;
    anchored_ = true;
  } else if (std::llabs(apart) > slew_) {
    // Skipping or repeating an eighth of a block of the timeline moves the notes by a
    // millisecond or so; the synth's wave itself runs on unbroken.
    const std::int64_t step = std::max<std::int64_t>(1, size / 8);
    position_ += apart > 0 ? step : -step;
  }
  const std::int64_t first = position_;
  position_ += size;
  return first;
}

}  // namespace estirpe::host::sdl
