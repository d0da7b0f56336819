#include "host/sdl/SteadyClock.h"

namespace estirpe::host::sdl {

namespace {
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
}

Cycles SteadyClock::ToCycles(std::chrono::nanoseconds elapsed) {
  // Whole seconds apart, so that the product cannot overflow however long the program runs.
  const std::int64_t ns = elapsed.count();
  const std::int64_t seconds = ns / kNanosPerSecond;
  const std::int64_t rest = ns % kNanosPerSecond;
  return seconds * kTimerHz + rest * kTimerHz / kNanosPerSecond;
}

SteadyClock::TimePoint SteadyClock::TimeOf(Cycles cycles) const {
  const std::int64_t seconds = cycles / kTimerHz;
  const std::int64_t rest = cycles % kTimerHz;
  // Rounded up, so that the clock has reached `cycles` by then.
  const std::int64_t restNs = (rest * kNanosPerSecond + kTimerHz - 1) / kTimerHz;
  return origin_ + std::chrono::seconds(seconds) + std::chrono::nanoseconds(restNs);
}

}  // namespace estirpe::host::sdl
