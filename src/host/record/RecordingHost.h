#pragma once
// Records a run around any host: every input event at the moment the PC takes it in, every
// wait the host ended early without input, and a checksum of the PC's state at the first look
// on or after every 18th tick, with its parts' short hashes beside it when the run gives them.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "host/ForwardingHost.h"
#include "host/record/Recording.h"

namespace estirpe::host::record {

class RecordingHost : public ForwardingHost {
 public:
  // The whole checksum, and its parts as hex digits (empty for none). A bare number is a
  // checksum without parts.
  struct StateSums {
    StateSums(std::uint64_t whole = 0,
              std::string parts = {})  // NOLINT(google-explicit-constructor)
        : whole(whole), parts(std::move(parts)) {}
    std::uint64_t whole;
    std::string parts;
  };
  using StateChecksum = std::function<StateSums()>;

  RecordingHost(Host& inner, RecordingWriter& writer, StateChecksum checksum)
      : ForwardingHost(inner), writer_(&writer), checksum_(std::move(checksum)) {}
  // One that records nothing until Begin: around a replay that a player may take over.
  RecordingHost(Host& inner, StateChecksum checksum)
      : ForwardingHost(inner), checksum_(std::move(checksum)) {}

  // Records from now on into `writer`, the next checksum due at `nextChecksum`. Called from
  // within the inner host's look, that look is recorded already.
  void Begin(RecordingWriter& writer, Cycles nextChecksum) {
    writer_ = &writer;
    nextChecksum_ = nextChecksum;
  }

  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override;

  // The last record: how the run ended, at the moment the PC's clock stood.
  void End(Cycles now, Ending ending) {
    if (writer_ == nullptr) return;
    const StateSums sums = checksum_();
    writer_->WriteEnd(now, ending, sums.whole, sums.parts);
  }

 private:
  void ChecksumIfDue(Cycles now);

  RecordingWriter* writer_ = nullptr;
  StateChecksum checksum_;
  Cycles nextChecksum_ = 0;
  bool endedEarly_ = false;
};

}  // namespace estirpe::host::record
