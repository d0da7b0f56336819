#pragma once
// The speaker in the page: the program's thread posts each entry the machine queues, and
// where the emulated clock stands, to the page's audio worklet, which renders the sound itself
// with the desktop's synthesis, a fixed latency behind that clock. Nothing is posted while the
// page has no sound running (not started yet, muted): the entries wait, and the sound picks up
// where the clock then stands.

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "host/Host.h"

namespace estirpe::host::web {

class WebSpeaker {
 public:
  void Add(const SpeakerEntry& entry);
  // Posts what is new to the worklet, when the page plays sound: the entries queued since, and
  // that emulated moment `now` is sounding (or that the PC stands still).
  void Feed(Cycles now, bool frozen);
  // How long the worklet still needs to play out what has been queued, as of `now`.
  std::chrono::milliseconds PlayOutTime(Cycles now) const;

 private:
  int rate_ = 0;
  std::deque<SpeakerEntry> waiting_;
  std::vector<double> posting_;  // four numbers an entry, as the page takes them
  Cycles queuedEnd_ = 0;         // where the last entry queued ends
  Cycles lastPost_ = 0;
  bool frozen_ = false;
  bool quiet_ = false;
};

}  // namespace estirpe::host::web
