#pragma once
// Keeps every speaker entry of a run, to write it out afterwards as a WAV file or as a log of
// notes that tests can compare line by line.

#include <cstdint>
#include <ostream>
#include <vector>

#include "host/Host.h"
#include "host/audio/WavWriter.h"
#include "host/files/OutputFile.h"

namespace estirpe::host::audio {

class SoundRecorder {
 public:
  static constexpr int kWavRate = 44100;

  // Entries come in order of their start.
  void Add(const SpeakerEntry& entry) { entries_.push_back(entry); }
  const std::vector<SpeakerEntry>& Entries() const { return entries_; }

  // The sound of steps 0 up to `endStep`, 16-bit mono at 44100 Hz, as RF64 past `riffLimit`.
  // Throws files::OutputError if the file cannot be written; the caller finishes it.
  void WriteWav(files::OutputFile& out, std::int64_t endStep,
                std::uint64_t riffLimit = WavWriter::kRiffLimit) const;

  // One line per entry that has begun by `endStep`:
  // "<startStep> <frequency, one decimal; 0 for a rest> <soundSteps> <silentSteps>".
  void WriteSoundLog(std::ostream& out, std::int64_t endStep) const;

 private:
  std::vector<SpeakerEntry> entries_;
};

}  // namespace estirpe::host::audio
