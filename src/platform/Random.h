#pragma once
// The uniform random source in [0, 1). Tests can script the numbers it gives.

#include <cstdint>
#include <deque>
#include <random>

#include "platform/Checksum.h"

namespace estirpe::platform {

class Random {
 public:
  explicit Random(std::uint64_t seed) : seed_(seed), engine_(seed) {}

  double Next();
  // The next draws come from `values` in order; the engine takes over when they run out.
  void Script(std::deque<double> values) { scripted_ = std::move(values); }

  // The engine's state follows from its seed and the number of draws; the scripted values
  // left count too.
  void HashState(Checksum& hash) const;

 private:
  std::uint64_t seed_;
  std::uint64_t draws_ = 0;
  std::mt19937_64 engine_;
  std::deque<double> scripted_;
};

}  // namespace estirpe::platform
