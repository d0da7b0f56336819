#pragma once
// The host's clock: the steady clock since construction, counted in PC timer cycles. Safe to
// read from any thread.

#include <chrono>

#include "host/Host.h"

namespace estirpe::host::sdl {

class SteadyClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  SteadyClock() : origin_(std::chrono::steady_clock::now()) {}

  Cycles Now() const { return ToCycles(std::chrono::steady_clock::now() - origin_); }
  // When the clock reads `cycles`, at the earliest.
  TimePoint TimeOf(Cycles cycles) const;

  static Cycles ToCycles(std::chrono::nanoseconds elapsed);

 private:
  TimePoint origin_;
};

}  // namespace estirpe::host::sdl
