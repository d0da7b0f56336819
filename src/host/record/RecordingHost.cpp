#include "host/record/RecordingHost.h"

#include <utility>

namespace estirpe::host::record {

Cycles RecordingHost::Wait(Cycles now, Cycles deadline) {
  const Cycles stop = Inner().Wait(now, deadline);
  endedEarly_ = stop < deadline;
  return stop;
}

std::vector<Event> RecordingHost::TakeEvents(Cycles now) {
  if (writer_ == nullptr) {
    endedEarly_ = false;
    return Inner().TakeEvents(now);
  }
  // The state as it stands before this moment's input, which a replay sees the same way.
  if (now >= nextChecksum_) {
    const StateSums sums = checksum_();
    writer_->WriteChecksum(now, sums.whole, sums.parts);
    nextChecksum_ = (now / kChecksumPeriod + 1) * kChecksumPeriod;
  }
  std::vector<Event> events = Inner().TakeEvents(now);
  for (const Event& event : events) writer_->WriteEvent(now, event);
  if (std::exchange(endedEarly_, false) && events.empty()) writer_->WriteStop(now);
  return events;
}

}  // namespace estirpe::host::record
