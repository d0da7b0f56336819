#pragma once
// Writes 16-bit PCM mono WAV files of a length known from the start, so the header is right
// from its first byte and the file can go to a pipe. A sound too long for a WAV file's 32-bit
// sizes (about 13.5 hours at 44100 Hz) is written as RF64, the standard form of WAV for large
// files, which keeps its sizes in 64 bits.

#include <cstdint>
#include <span>

#include "host/files/OutputFile.h"

namespace estirpe::host::audio {

class WavWriter {
 public:
  // The largest RIFF size a plain WAV file can give.
  static constexpr std::uint64_t kRiffLimit = 0xFFFFFFFF;

  // Writes the header for `samples` samples to `out`: a plain WAV file when its RIFF size is
  // at most `riffLimit`, else RF64 (tests give a small limit to see that form).
  WavWriter(files::OutputFile& out, int sampleRate, std::uint64_t samples,
            std::uint64_t riffLimit = kRiffLimit);

  // Samples in -1..1; anything outside is clipped. No more than the header announced.
  void Write(std::span<const float> samples);
  // Whether every sample the header announced has been written.
  bool Complete() const { return written_ == samples_; }
  bool Rf64() const { return rf64_; }

 private:
  files::OutputFile& out_;
  std::uint64_t samples_;
  std::uint64_t written_ = 0;
  bool rf64_ = false;
};

}  // namespace estirpe::host::audio
