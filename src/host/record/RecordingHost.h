#pragma once
// Records a run around any host: every input event at the moment the PC takes it in, every
// wait the host ended early without input, and a checksum of the PC's state at the first look
// on or after every 18th tick.

#include <cstdint>
#include <functional>

#include "host/ForwardingHost.h"
#include "host/record/Recording.h"

namespace estirpe::host::record {

class RecordingHost : public ForwardingHost {
 public:
  using StateChecksum = std::function<std::uint64_t()>;

  RecordingHost(Host& inner, RecordingWriter& writer, StateChecksum checksum)
      : ForwardingHost(inner), writer_(writer), checksum_(std::move(checksum)) {}

  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override;

  // The last record: how the run ended, at the moment the PC's clock stood.
  void End(Cycles now, Ending ending) { writer_.WriteEnd(now, ending, checksum_()); }

 private:
  RecordingWriter& writer_;
  StateChecksum checksum_;
  Cycles nextChecksum_ = 0;
  bool endedEarly_ = false;
};

}  // namespace estirpe::host::record
