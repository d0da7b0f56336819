#pragma once
// Which audio device the sound wants, for what it costs to keep one running: SDL wakes a
// device's thread (and the sound server) several times a block whether it plays or not, so a
// device with small blocks answers a key soon but costs the most. The plan keeps none while
// nothing has sounded for a while, a quick device (small blocks, short latency) for sounds that
// come now and then, as a game's do, and a relaxed one (large blocks) once music has gone on
// for a while. A change of device drops what the old one still holds and starts the new one
// at its own latency, which repeats or skips a stretch of the stream: it is made only where that
// whole stretch is silence, so nothing is cut and nothing clicks.

#include <cstdint>
#include <deque>

namespace estirpe::host::sdl {

enum class Gear { kRest, kQuick, kRelaxed };

struct GearSize {
  int blockSamples = 0;
  int latencyMs = 0;
};

class DevicePlan {
 public:
  // The block must be played out before its first sample is due: the latency is a block and
  // the device's unevenness. Chosen by measurement on PulseAudio (docs/PERFORMANCE.md).
  static constexpr GearSize kQuick{1024, 28};
  static constexpr GearSize kRelaxed{4096, 105};
  static constexpr int kMusicAfterMs = 2000;  // a run of sound this long is music
  static constexpr int kRestAfterMs = 3000;   // silence this long lets the device go
  static constexpr int kMarginMs = 10;        // the synth's fades and filters ring this long

  static GearSize SizeOf(Gear gear) { return gear == Gear::kRelaxed ? kRelaxed : kQuick; }

  explicit DevicePlan(int sampleRate);

  // An entry queued: it sounds over [start, soundEnd) and is over at `end` (stream samples).
  void Queued(std::int64_t start, std::int64_t soundEnd, std::int64_t end);
  // The device to have at stream sample `now`, the one open being `open`.
  Gear Wanted(Gear open, std::int64_t now);

 private:
  std::int64_t Samples(std::int64_t ms) const { return ms * rate_ / 1000; }
  // How far back from `now` the stream must be silent for `from` to give way to `to`.
  std::int64_t SwapWindow(Gear from, Gear to) const;
  bool SilentOver(std::int64_t first, std::int64_t last) const;

  int rate_;
  std::deque<std::pair<std::int64_t, std::int64_t>> sounding_;  // recent [start, soundEnd)
  std::int64_t end_ = 0;       // where the last entry queued is over
  std::int64_t runStart_ = 0;  // where the entries queued one after another began
};

}  // namespace estirpe::host::sdl
