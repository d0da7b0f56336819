#include "host/record/RecordingHost.h"

#include <utility>

namespace estirpe::host::record {

Cycles RecordingHost::Wait(Cycles now, Cycles deadline) {
  const Cycles stop = Inner().Wait(now, deadline);
  endedEarly_ = stop < deadline;
  return stop;
}

std::vector<Event> RecordingHost::TakeEvents(Cycles now) {
  const bool recording = writer_ != nullptr;
  // The state as it stands before this moment's input, which a replay sees the same way.
  if (recording) ChecksumIfDue(now);
  std::vector<Event> events = Inner().TakeEvents(now);
  if (writer_ == nullptr) {
    endedEarly_ = false;
    return events;
  }
  if (!recording) {
    // Begun in that call: a game taken over at this very moment, whose input from here on is
    // the live one. The state is still the one before it, and the take-over stops a replay's
    // wait here as a stop would.
    ChecksumIfDue(now);
    endedEarly_ = false;
  }
  for (const Event& event : events) writer_->WriteEvent(now, event);
  if (std::exchange(endedEarly_, false) && events.empty()) writer_->WriteStop(now);
  return events;
}

void RecordingHost::ChecksumIfDue(Cycles now) {
  if (now < nextChecksum_) return;
  const StateSums sums = checksum_();
  writer_->WriteChecksum(now, sums.whole, sums.parts);
  nextChecksum_ = (now / kChecksumPeriod + 1) * kChecksumPeriod;
}

}  // namespace estirpe::host::record
