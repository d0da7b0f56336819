#pragma once
// The speaker in the page: the desktop's synthesis, compiled in, renders the stream up to the
// emulated moment that is sounding now and hands each block to the page's audio worklet, which
// plays them from a short queue. Nothing is rendered while the page has no sound running (not
// started yet, muted): the entries wait, and the sound picks up where the clock then stands.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host/Host.h"
#include "host/audio/SpeakerSynth.h"

namespace estirpe::host::web {

class WebSpeaker {
 public:
  void Add(const SpeakerEntry& entry);
  // Renders what sounds up to emulated moment `now`, when the page plays sound.
  void Feed(Cycles now);

 private:
  std::unique_ptr<audio::SpeakerSynth> synth_;
  int rate_ = 0;
  bool playing_ = false;
  std::int64_t next_ = 0;  // the next sample to render
  std::deque<SpeakerEntry> waiting_;
  std::vector<float> block_;
};

}  // namespace estirpe::host::web
