#include "host/audio/SpeakerSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace estirpe::host::audio {

namespace {

// Level of the square wave. The high-pass lets low notes overshoot towards twice this, so
// peaks land near -10 dBFS for the usual tunes.
constexpr double kLevel = 0.2;
// The gate opens and closes over this long, which is what keeps starts and stops silent.
constexpr double kRampSeconds = 0.0015;
// The cone barely moves air below this...
constexpr double kHighPassHz = 120.0;
// ...and cannot follow much above this.
constexpr double kLowPassHz = 4300.0;
// Tones closer to the Nyquist limit than this cannot be drawn; the speaker could not play them
// audibly either, so they sound as silence.
constexpr double kHighestToneOfRate = 0.45;
// Below this a filter state is as good as zero; clearing it keeps denormals away in silence.
constexpr double kTiny = 1e-15;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The correction that rounds off a step of the naive square wave, for the two samples around it.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Flush(double v) {
  return std::abs(v) < kTiny ? 0.0 : v;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate) : rate_(sampleRate) {
  if (sampleRate < 8000) throw std::invalid_argument("sample rate too low for the speaker");
  const double rate = sampleRate;
  gateStep_ = 1.0 / (kRampSeconds * rate);

  const double rc = 1.0 / (2.0 * std::numbers::pi * kHighPassHz);
  highPassKeep_ = rc / (rc + 1.0 / rate);

  // Second-order Butterworth, so that what the square wave has above a few kHz falls away fast.
  const double k = std::tan(std::numbers::pi * kLowPassHz / rate);
  const double q = std::numbers::sqrt2 / 2.0;
  const double norm = 1.0 / (1.0 + k / q + k * k);
  lowPassB0_ = k * k * norm;
  lowPassA1_ = 2.0 * (k * k - 1.0) * norm;
  lowPassA2_ = (1.0 - k / q + k * k) * norm;
}

std::int64_t SpeakerSynth::SampleAtStep(std::int64_t step) const {
  return FirstSampleAt(step * kCyclesPerStep);
}

std::int64_t SpeakerSynth::FirstSampleAt(Cycles cycle) const {
  return -FloorDiv(-cycle * rate_, kTimerHz);
}

void SpeakerSynth::Add(const SpeakerEntry& entry) {
  entries_.push_back(entry);
}

void SpeakerSynth::Render(std::int64_t first, std::span<float> out) {
  if (SilentThrough(first + static_cast<std::int64_t>(out.size()) - 1)) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  // The tone holds between the starts and ends of entries: each run of samples up to the next
  // of those gets one look at the entries rather than one a sample.
  const std::int64_t end = first + static_cast<std::int64_t>(out.size());
  std::int64_t sample = first;
  auto value = out.begin();
  while (sample < end) {
    const Cycles cycle = FloorDiv(sample * kTimerHz, rate_);
    const double frequency = FrequencyAt(cycle);
    const Cycles change = NextChangeAfter(cycle);
    const std::int64_t runEnd = change == kNever ? end : std::min(end, FirstSampleAt(change));
    for (; sample < runEnd; ++sample) *value++ = static_cast<float>(Next(frequency));
  }
}

Cycles SpeakerSynth::NextChangeAfter(Cycles cycle) const {
  if (entries_.empty()) return kNever;
  const SpeakerEntry& entry = entries_.front();
  const Cycles start = entry.startStep * kCyclesPerStep;
  const Cycles soundEnd = start + Cycles{entry.soundSteps} * kCyclesPerStep;
  Cycles next = entries_.size() > 1 ? entries_[1].startStep * kCyclesPerStep : kNever;
  if (cycle < start) next = std::min(next, start);
  if (cycle < soundEnd) next = std::min(next, soundEnd);
  // Where the entry is forgotten, as a sample-by-sample look would forget it.
  const Cycles silentEnd = soundEnd + Cycles{entry.silentSteps} * kCyclesPerStep;
  if (cycle < silentEnd) next = std::min(next, silentEnd);
  return std::max(next, cycle + 1);
}

void SpeakerSynth::RenderOff(std::span<float> out) {
  for (float& value : out) value = static_cast<float>(Next(0.0));
}

bool SpeakerSynth::SilentThrough(std::int64_t last) const {
  // Gate shut and filters at rest give exact zeros for as long as no entry starts; waiting
  // screens then cost next to nothing.
  const bool atRest = gate_ == 0.0 && highPassIn_ == 0.0 && highPassOut_ == 0.0 &&
                      lowPassZ1_ == 0.0 && lowPassZ2_ == 0.0;
  if (!atRest) return false;
  return entries_.empty() ||
         entries_.front().startStep * kCyclesPerStep > FloorDiv(last * kTimerHz, rate_);
}

double SpeakerSynth::FrequencyAt(Cycles cycle) {
  // A later entry that has started takes over from the one before it.
  while (entries_.size() > 1 && entries_[1].startStep * kCyclesPerStep <= cycle) {
    entries_.pop_front();
  }
  if (entries_.empty()) return 0.0;
  const SpeakerEntry& entry = entries_.front();
  const Cycles start = entry.startStep * kCyclesPerStep;
  if (cycle < start) return 0.0;
  const Cycles soundEnd = start + Cycles{entry.soundSteps} * kCyclesPerStep;
  if (cycle < soundEnd) {
    const bool playable = entry.frequency > 0.0 && entry.frequency < kHighestToneOfRate * rate_;
    return playable ? entry.frequency : 0.0;
  }
  if (cycle >= soundEnd + Cycles{entry.silentSteps} * kCyclesPerStep) entries_.pop_front();
  return 0.0;
}

double SpeakerSynth::Square() {
  const double dt = frequency_ / rate_;
  double value = phase_ < 0.5 ? 1.0 : -1.0;
  value += PolyBlep(phase_, dt);
  // The falling edge, half a period on; the subtraction is exact, as fmod's would be.
  const double half = phase_ + 0.5;
  value -= PolyBlep(half >= 1.0 ? half - 1.0 : half, dt);
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return value;
}

double SpeakerSynth::Next(double frequency) {
  // The oscillator runs on at the last tone while the gate closes, and the next tone picks up
  // its phase from there.
  if (frequency > 0.0) {
    frequency_ = frequency;
    gate_ = std::min(1.0, gate_ + gateStep_);
  } else {
    gate_ = std::max(0.0, gate_ - gateStep_);
  }
  const double in = gate_ > 0.0 ? gate_ * kLevel * Square() : 0.0;

  highPassOut_ = Flush(highPassKeep_ * (highPassOut_ + in - highPassIn_));
  highPassIn_ = in;

  const double x = highPassOut_;
  const double y = lowPassB0_ * x + lowPassZ1_;
  lowPassZ1_ = Flush(2.0 * lowPassB0_ * x - lowPassA1_ * y + lowPassZ2_);
  lowPassZ2_ = Flush(lowPassB0_ * x - lowPassA2_ * y);
  return y;
}

}  // namespace estirpe::host::audio
