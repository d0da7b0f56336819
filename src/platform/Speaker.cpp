#include "platform/Speaker.h"

#include <algorithm>

namespace estirpe::platform {

void Speaker::Forget(std::int64_t nowStep) {
  while (!starts_.empty() && starts_.front() <= nowStep) starts_.pop_front();
}

int Speaker::Waiting(std::int64_t nowStep) {
  Forget(nowStep);
  return static_cast<int>(starts_.size());
}

std::int64_t Speaker::NextStart(std::int64_t nowStep) {
  Forget(nowStep);
  return starts_.empty() ? nowStep : starts_.front();
}

host::SpeakerEntry Speaker::Add(std::int64_t nowStep, double frequency, std::int32_t soundSteps,
                                std::int32_t silentSteps) {
  Forget(nowStep);
  const std::int64_t start = std::max(nowStep, end_);
  if (start > nowStep) starts_.push_back(start);
  lastStart_ = start;
  end_ = start + soundSteps + silentSteps;
  return host::SpeakerEntry{start, frequency, soundSteps, silentSteps};
}

void Speaker::HashState(Checksum& hash) const {
  hash.Add(starts_.size());
  for (const std::int64_t start : starts_) hash.Add(start);
  hash.Add(end_);
  hash.Add(lastStart_);
}

}  // namespace estirpe::platform
