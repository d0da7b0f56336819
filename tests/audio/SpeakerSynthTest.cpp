#include "host/audio/SpeakerSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace estirpe::host::audio {
namespace {

constexpr int kRate = 48000;

std::vector<float> Render(const std::vector<SpeakerEntry>& entries, double seconds) {
  SpeakerSynth synth(kRate);
  for (const SpeakerEntry& entry : entries) synth.Add(entry);
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  synth.Render(0, out);
  return out;
}

std::size_t At(double seconds) {
  return static_cast<std::size_t>(seconds * kRate);
}

double StepsToSeconds(double steps) {
  return steps * kCyclesPerStep / double(kTimerHz);
}

// Frequency from the rising zero crossings in [from, to), interpolated between samples.
double MeasureFrequency(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
      const double t = double(i - 1) + s[i - 1] / double(s[i - 1] - s[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * kRate / (last - first);
}

double MaxJump(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double jump = 0.0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < s.size(); ++i) {
    jump = std::max(jump, double(std::abs(s[i] - s[i - 1])));
  }
  return jump;
}

double Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double peak = 0.0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    peak = std::max(peak, double(std::abs(s[i])));
  }
  return peak;
}

struct ToneCase {
  double frequency;
  std::int32_t soundSteps;
};

class SpeakerSynthTone : public testing::TestWithParam<ToneCase> {};

TEST_P(SpeakerSynthTone, SoundsAtItsFrequencyForItsLength) {
  const auto [frequency, soundSteps] = GetParam();
  const auto s = Render({{0, frequency, soundSteps, 40}}, 0.5);
  const double seconds = StepsToSeconds(soundSteps);

  EXPECT_NEAR(MeasureFrequency(s, At(0.005), At(seconds - 0.005)), frequency, 0.5);

  // Heard from the start to the end of the entry's sound part, give or take the gate's ramps.
  const auto loud = [](float v) { return std::abs(v) > 0.02f; };
  const auto first = std::find_if(s.begin(), s.end(), loud) - s.begin();
  const auto last = s.rend() - std::find_if(s.rbegin(), s.rend(), loud);
  EXPECT_LT(first, At(0.001));
  // The tail is the gate's ramp and the high-pass settling.
  EXPECT_GT(double(last) / kRate, seconds);
  EXPECT_LT(double(last) / kRate, seconds + 0.004);
  EXPECT_LT(Peak(s, At(seconds + 0.01), s.size()), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Notes, SpeakerSynthTone,
                         testing::Values(ToneCase{264.0, 82}, ToneCase{1000.0, 30},
                                         ToneCase{3400.0, 40}));

TEST(SpeakerSynth, PeaksAroundMinusTenDecibels) {
  for (const double frequency : {130.0, 264.0, 880.0, 3400.0}) {
    const double peak = Peak(Render({{0, frequency, 100, 0}}, 0.2), 0, At(0.2));
    const double dbfs = 20.0 * std::log10(peak);
    EXPECT_GT(dbfs, -16.0) << frequency;
    EXPECT_LT(dbfs, -7.0) << frequency;
  }
}

TEST(SpeakerSynth, HighToneDoesNotAlias) {
  constexpr double kFrequency = 3400.0;
  const auto s = Render({{0, kFrequency, 200, 0}}, 0.3);
  // A Hann-windowed DFT at 10 Hz per bin. What lies away from the odd harmonics can only be
  // aliases folded back from above the Nyquist limit.
  constexpr std::size_t kSize = 4800;
  const std::size_t offset = At(0.1);
  double total = 0.0;
  double above12k = 0.0;
  double aliased = 0.0;
  for (std::size_t bin = 1; bin < kSize / 2; ++bin) {
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < kSize; ++n) {
      const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / kSize);
      sum += window * double(s[offset + n]) *
             std::polar(1.0, -2.0 * std::numbers::pi * double(bin * n) / kSize);
    }
    const double power = std::norm(sum);
    const double hz = double(bin) * kRate / kSize;
    const double harmonic = std::round(hz / kFrequency);
    const bool onHarmonic =
        std::fmod(harmonic, 2.0) == 1.0 && std::abs(hz - harmonic * kFrequency) <= 20.0;
    total += power;
    if (hz > 12000.0) above12k += power;
    if (!onHarmonic) aliased += power;
  }
  EXPECT_LT(10.0 * std::log10(above12k / total), -40.0);
  EXPECT_LT(10.0 * std::log10(aliased / total), -40.0);
}

TEST(SpeakerSynth, NoteSplitInTwoEntriesSoundsLikeOne) {
  // The phase runs on from one entry to the next.
  const auto whole = Render({{0, 264.0, 120, 0}}, 0.3);
  const auto split = Render({{0, 264.0, 47, 0}, {47, 264.0, 73, 0}}, 0.3);
  for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(split[i], whole[i], 1e-6) << i;
}

TEST(SpeakerSynth, ToneChangeDoesNotClick) {
  const auto s = Render({{0, 264.0, 60, 0}, {60, 396.0, 60, 0}}, 0.25);
  const std::size_t change = At(StepsToSeconds(60));
  const double steady = MaxJump(s, At(0.02), change - At(0.01));
  EXPECT_LE(MaxJump(s, change - At(0.005), change + At(0.005)), steady * 1.05);
  // And the sound goes on through the change.
  EXPECT_GT(Peak(s, change - At(0.002), change + At(0.002)), 0.5 * Peak(s, At(0.02), change));
}

TEST(SpeakerSynth, StartAndStopDoNotClick) {
  // 100 Hz has its first edge 5 ms in, and the stop falls 2.3 ms before an edge, so in these
  // windows only the gate moves the signal. Switched hard, the jump would be about 0.04.
  const auto s = Render({{0, 100.0, 54, 30}}, 0.2);
  const std::size_t stop = At(StepsToSeconds(54));
  EXPECT_LT(MaxJump(s, 0, At(0.004)), 0.01);
  EXPECT_LT(MaxJump(s, stop - At(0.001), stop + At(0.004)), 0.01);
  EXPECT_GT(Peak(s, 0, stop), 0.2);
}

TEST(SpeakerSynth, RestsAndInaudibleTonesAreSilent) {
  for (const double frequency : {0.0, -50.0, 30000.0}) {
    EXPECT_EQ(Peak(Render({{0, frequency, 50, 0}}, 0.1), 0, At(0.1)), 0.0) << frequency;
  }
}

TEST(SpeakerSynth, StreamingInBlocksMatchesOneRender) {
  // A short tune, and notes after silences long enough for the sound to come to rest.
  const std::vector<std::vector<SpeakerEntry>> tunes = {
      {{0, 264.0, 20, 4}, {24, 330.0, 20, 4}, {48, 0.0, 0, 10}, {58, 3400.0, 12, 0}},
      {{1500, 264.0, 20, 0}, {3200, 880.0, 30, 0}}};
  for (const auto& tune : tunes) {
    const auto whole = Render(tune, StepsToSeconds(double(tune.back().startStep) + 120));

    // Each entry arrives only just before it starts, as from a live queue.
    SpeakerSynth synth(kRate);
    std::vector<float> streamed;
    std::size_t next = 0;
    const std::size_t blocks[] = {1, 37, 512, 1000, 7};
    for (std::size_t b = 0; streamed.size() < whole.size(); ++b) {
      const auto position = static_cast<std::int64_t>(streamed.size());
      while (next < tune.size() && synth.SampleAtStep(tune[next].startStep) < position + 1024) {
        synth.Add(tune[next++]);
      }
      std::vector<float> block(std::min(blocks[b % std::size(blocks)], whole.size() - position));
      synth.Render(position, block);
      streamed.insert(streamed.end(), block.begin(), block.end());
    }
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(streamed[i], whole[i], 1e-6) << i;
    EXPECT_GT(Peak(streamed, 0, streamed.size()), 0.1);
  }
}

TEST(SpeakerSynth, LateEntrySoundsFromNowOnWithoutClick) {
  SpeakerSynth synth(kRate);
  const std::int64_t now = synth.SampleAtStep(20);
  std::vector<float> before(static_cast<std::size_t>(now));
  synth.Render(0, before);
  synth.Add({10, 264.0, 40, 0});
  std::vector<float> after(At(0.1));
  synth.Render(now, after);

  EXPECT_EQ(Peak(before, 0, before.size()), 0.0);
  EXPECT_LT(MaxJump(after, 0, At(0.0015)), 0.01);
  const auto end = static_cast<std::size_t>(synth.SampleAtStep(50) - now);
  EXPECT_GT(Peak(after, At(0.005), end), 0.2);
  EXPECT_NEAR(MeasureFrequency(after, At(0.005), end), 264.0, 1.0);
  EXPECT_LT(Peak(after, end + At(0.01), after.size()), 1e-3);
}

TEST(SpeakerSynth, SampleAtStepRoundsUp) {
  const SpeakerSynth synth(kRate);
  EXPECT_EQ(synth.SampleAtStep(0), 0);
  EXPECT_EQ(synth.SampleAtStep(1), 83);  // 82.39 samples per step
  EXPECT_EQ(synth.SampleAtStep(-1), -82);
  EXPECT_EQ(SpeakerSynth(44100).SampleAtStep(93), 7040);  // 7039.55
  EXPECT_THROW(SpeakerSynth(100), std::invalid_argument);
}

}  // namespace
}  // namespace estirpe::host::audio
