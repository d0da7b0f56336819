#include "host/audio/SoundRecorder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "host/audio/SpeakerSynth.h"

namespace estirpe::host::audio {

void SoundRecorder::WriteWav(files::OutputFile& out, std::int64_t endStep,
                             std::uint64_t riffLimit) const {
  SpeakerSynth synth(kWavRate);
  for (const SpeakerEntry& entry : entries_) synth.Add(entry);
  const std::int64_t total = synth.SampleAtStep(std::max<std::int64_t>(endStep, 0));
  WavWriter wav(out, kWavRate, static_cast<std::uint64_t>(total), riffLimit);
  std::vector<float> block(4096);
  for (std::int64_t done = 0; done < total;) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(total - done, static_cast<std::int64_t>(block.size())));
    const std::span<float> part(block.data(), count);
    synth.Render(done, part);
    wav.Write(part);
    done += static_cast<std::int64_t>(count);
  }
}

void SoundRecorder::WriteSoundLog(std::ostream& out, std::int64_t endStep) const {
  for (const SpeakerEntry& entry : entries_) {
    if (entry.startStep > endStep) continue;
    out << entry.startStep << ' ';
    if (entry.frequency == 0.0) {
      out << '0';
    } else {
      // to_chars does not depend on the stream's locale.
      std::array<char, 32> text{};
      const auto result = std::to_chars(text.data(), text.data() + text.size(), entry.frequency,
                                        std::chars_format::fixed, 1);
      out << std::string_view(text.data(), result.ptr);
    }
    out << ' ' << entry.soundSteps << ' ' << entry.silentSteps << '\n';
  }
}

}  // namespace estirpe::host::audio
