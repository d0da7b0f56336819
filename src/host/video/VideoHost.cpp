#include "host/video/VideoHost.h"

#include <algorithm>

namespace estirpe::host::video {

Cycles VideoHost::Wait(Cycles now, Cycles deadline) {
  // The PC holds a host's answer within the wait's span; so does the film.
  now_ = std::clamp(Inner().Wait(now, deadline), now + 1, deadline);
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
