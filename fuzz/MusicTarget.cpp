#include <cstdlib>
#include <string_view>

#include "Targets.h"
#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "support/FakeHost.h"

namespace estirpe::fuzz {

namespace {

void Expect(bool condition) {
  if (!condition) std::abort();
}

// Nobody looks at the pictures.
class Host : public testing::FakeHost {
 public:
  bool ShowsFrames() const override { return false; }
};

}  // namespace

int MusicStrings(const std::uint8_t* data, std::size_t size) {
  Host host;
  platform::Machine machine(host, {{}, 1});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view music = text.substr(start, end - start);
    start = end + 1;
    const std::size_t soundsBefore = host.sounds.size();
    try {
      machine.Play(music);
    } catch (const platform::PlatformError& error) {
      // A string outside the notation is refused whole, before anything of it is queued.
      Expect(error.Number() == platform::kIllegalFunctionCall);
      Expect(host.sounds.size() == soundsBefore);
      continue;
    }
    // Back once nothing waits: the next string follows the last note without a gap.
    Expect(machine.QueuedNotes() == 0);
  }
  for (std::size_t i = 0; i < host.sounds.size(); ++i) {
    const host::SpeakerEntry& entry = host.sounds[i];
    Expect(entry.soundSteps >= 0 && entry.silentSteps >= 0);
    Expect(entry.soundSteps + entry.silentSteps >= 1);
    Expect(entry.frequency == 0.0 || (entry.frequency >= 37.0 && entry.frequency < 20000.0));
    Expect(entry.frequency != 0.0 || entry.soundSteps == 0);
    if (i > 0) {
      const host::SpeakerEntry& last = host.sounds[i - 1];
      Expect(entry.startStep >= last.startStep + last.soundSteps + last.silentSteps);
    }
  }
  return 0;
}

}  // namespace estirpe::fuzz
