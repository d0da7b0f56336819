#pragma once
// Wraps the hosts the PC runs on in a headless run (the back-end, a replay or a recorder around
// it) and films what the PC does: each picture it presents, with the moment of its clock it was
// presented at, and the speaker's entries (passed on too, for the run's other sound outputs).
// Outside the replay, so that it sees the part a replay runs before a take-over too.

#include "host/ForwardingHost.h"
#include "host/video/VideoWriter.h"

namespace estirpe::host::video {

class VideoHost : public ForwardingHost {
 public:
  VideoHost(Host& inner, VideoWriter& writer) : ForwardingHost(inner), writer_(writer) {}

  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override;
  void Present(const Frame& frame) override { writer_.Picture(frame, now_); }
  // Pictures are drawn only as long as the video takes them.
  bool ShowsFrames() const override { return writer_.Wants(now_); }
  void Sound(const SpeakerEntry& entry) override;
  // The moment the PC's clock was last seen at: where the run stands.
  Cycles Now() const { return now_; }

 private:
  VideoWriter& writer_;
  Cycles now_ = 0;
};

}  // namespace estirpe::host::video
