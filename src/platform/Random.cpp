#include "platform/Random.h"

namespace estirpe::platform {

double Random::Next() {
  if (!scripted_.empty()) {
    const double value = scripted_.front();
    scripted_.pop_front();
    return value;
  }
  ++draws_;
  // 53 random bits make every double in [0, 1) on an even grid; 1.0 itself never comes.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

void Random::HashState(Checksum& hash) const {
  hash.Add(seed_);
  hash.Add(draws_);
  hash.Add(scripted_.size());
  for (const double value : scripted_) hash.Add(value);
}

}  // namespace estirpe::platform
