#include "host/sdl/DevicePlan.h"

#include <algorithm>

namespace estirpe::host::sdl {

DevicePlan::DevicePlan(int sampleRate) : rate_(sampleRate) {}

void DevicePlan::Queued(std::int64_t start, std::int64_t soundEnd, std::int64_t end) {
  // An entry queued behind another starts where it ends: the run goes on. One that starts
  // later came after a silence.
  if (start > end_) runStart_ = start;
  end_ = std::max(end_, end);
  if (soundEnd > start) sounding_.emplace_back(start, soundEnd);
}

std::int64_t DevicePlan::SwapWindow(Gear from, Gear to) const {
  // What the old device holds and has not yet played goes with it, and the new one starts its
  // latency behind the clock: between the two lies the stretch that must be silent.
  const GearSize old = SizeOf(from);
  const GearSize next = SizeOf(to);
  const std::int64_t held = Samples(old.latencyMs) + std::int64_t{2} * old.blockSamples;
  return std::max(held, Samples(next.latencyMs)) + Samples(kMarginMs);
}

bool DevicePlan::SilentOver(std::int64_t first, std::int64_t last) const {
  return std::none_of(sounding_.begin(), sounding_.end(), [&](const auto& interval) {
    return interval.first < last && interval.second + Samples(kMarginMs) > first;
  });
}

Gear DevicePlan::Wanted(Gear open, std::int64_t now) {
  const std::int64_t forget =
      now - Samples(kRestAfterMs) - 2 * SwapWindow(Gear::kRelaxed, Gear::kRelaxed);
  while (!sounding_.empty() && sounding_.front().second < forget) sounding_.pop_front();

  const bool busy = end_ > now;
  if (open == Gear::kRest) {
    return busy ? (now - runStart_ >= Samples(kMusicAfterMs) ? Gear::kRelaxed : Gear::kQuick)
                : Gear::kRest;
  }
  if (!busy && SilentOver(now - SwapWindow(open, open) - Samples(kRestAfterMs), now)) {
    return Gear::kRest;
  }
  const Gear fit = busy && now - runStart_ >= Samples(kMusicAfterMs) ? Gear::kRelaxed
                   : busy || open == Gear::kQuick                    ? Gear::kQuick
                                                                     : Gear::kRelaxed;
  if (fit == open) return open;
  // A quick device is wanted by a run of sound just begun, which the new device plays whole:
  // the silence must lie before it. Music waits for a rest between its notes.
  const std::int64_t window = SwapWindow(open, fit);
  if (fit == Gear::kQuick) {
    const bool whole = now - Samples(SizeOf(fit).latencyMs) <= runStart_;
    return whole && SilentOver(now - window, runStart_) ? fit : open;
  }
  return SilentOver(now - window, now) ? fit : open;
}

}  // namespace estirpe::host::sdl
