#include "host/video/VideoHost.h"

namespace estirpe::host::video {

Cycles VideoHost::Wait(Cycles now, Cycles deadline) {
  // The answer passes unchanged: filming never changes the run.
  now_ = Inner().Wait(now, deadline);
  writer_.Advance(now_);
  return now_;
}

std::vector<Event> VideoHost::TakeEvents(Cycles now) {
  now_ = now;
  return Inner().TakeEvents(now);
}

void VideoHost::Sound(const SpeakerEntry& entry) {
  writer_.Sound(entry);
  Inner().Sound(entry);
}

}  // namespace estirpe::host::video
