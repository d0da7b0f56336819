#pragma once
// Turns speaker entries into the sound of a PC speaker: a square wave that keeps its phase from
// note to note, band-limited so that high notes do not alias, softened by the response of a
// small cone, and faded in and out over a millisecond or two so that nothing clicks.

#include <cstdint>
#include <deque>
#include <limits>
#include <span>

#include "host/Host.h"

namespace estirpe::host::audio {

class SpeakerSynth {
 public:
  static constexpr int kDefaultRate = 48000;

  // Throws std::invalid_argument for a rate below 8000 Hz.
  explicit SpeakerSynth(int sampleRate = kDefaultRate);

  int SampleRate() const { return rate_; }
  // The first sample at or after the start of `step`; sample 0 is the start of step 0.
  std::int64_t SampleAtStep(std::int64_t step) const;

  // Entries come in order of their start. Whatever part of an entry lies before the next
  // sample to render is skipped.
  void Add(const SpeakerEntry& entry);

  // Renders samples [first, first + out.size()) of the stream. Blocks are meant to follow one
  // another; after a jump the sound carries on from where it was, without a click.
  void Render(std::int64_t first, std::span<float> out);
  // Renders the speaker switched off, whatever the entries say: a sounding note fades out as
  // at its end, without a click. For a PC that stands still.
  void RenderOff(std::span<float> out);

 private:
  // Whether every sample up to `last` is silence, with nothing to remember: the block can be
  // filled with zeros without running the filters.
  bool SilentThrough(std::int64_t last) const;
  // The frequency sounding at `cycle` (0 for silence); forgets entries that are over.
  double FrequencyAt(Cycles cycle);
  // The first cycle after `cycle` at which the tone may change (kNever if none is known).
  Cycles NextChangeAfter(Cycles cycle) const;
  // The first sample at or after `cycle`.
  std::int64_t FirstSampleAt(Cycles cycle) const;

  static constexpr Cycles kNever = std::numeric_limits<Cycles>::max();
  // One output sample for the given frequency (0: the speaker is off).
  double Next(double frequency);
  double Square();

  int rate_;
  double gateStep_;
  double highPassKeep_;
  double lowPassA1_, lowPassA2_, lowPassB0_;
  std::deque<SpeakerEntry> entries_;

  double frequency_ = 0.0;  // last tone, kept while the gate closes
  double phase_ = 0.0;      // 0..1, the first half is the high level
  double gate_ = 0.0;       // 0..1
  double highPassIn_ = 0.0;
  double highPassOut_ = 0.0;
  double lowPassZ1_ = 0.0;
  double lowPassZ2_ = 0.0;
};

}  // namespace estirpe::host::audio
