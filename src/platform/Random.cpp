#include "platform/Random.h"

namespace estirpe::platform {

double Random::Next() {
  if (!scripted_.empty()) {
    const double value = scripted_.front();
    scripted_.pop_front();
    return value;
  }
  // 53 random bits make every double in [0, 1) on an even grid; 1.0 itself never comes.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace estirpe::platform
