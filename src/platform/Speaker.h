#pragma once
// The speaker's queue of tones and music notes, played in order in steps of 1/32 timer tick.
// An entry's start is fixed when it is queued: at once when the speaker is idle, otherwise
// when the entry before it ends. The queue holds the entries waiting to sound; the one that
// is sounding has left it.

#include <cstdint>
#include <deque>

#include "host/Host.h"
#include "platform/Checksum.h"

namespace estirpe::platform {

class Speaker {
 public:
  static constexpr int kCapacity = 32;

  // Entries still waiting at `nowStep`, not counting the one that sounds.
  int Waiting(std::int64_t nowStep);
  bool HasRoom(std::int64_t nowStep) { return Waiting(nowStep) < kCapacity; }
  // The step at which the first waiting entry starts to sound (and so leaves the queue).
  std::int64_t NextStart(std::int64_t nowStep);
  // Queues an entry; the caller has made sure there is room.
  host::SpeakerEntry Add(std::int64_t nowStep, double frequency, std::int32_t soundSteps,
                         std::int32_t silentSteps);
  // The step at which the last queued entry ends, or where the speaker fell idle.
  std::int64_t End() const { return end_; }
  std::int64_t LastStart() const { return lastStart_; }

  void HashState(Checksum& hash) const;

 private:
  void Forget(std::int64_t nowStep);

  std::deque<std::int64_t> starts_;  // start steps of entries not yet sounding
  std::int64_t end_ = 0;
  std::int64_t lastStart_ = 0;
};

}  // namespace estirpe::platform
