// The page's speaker as its audio worklet plays it: the desktop's synthesis and stream timeline,
// built into a small module of their own that the page's script carries. The worklet asks for
// each block as the browser wants it; the program's thread only posts what it queues and where
// its clock stands, so it wakes for nothing but the program's own waits.

#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/audio/SpeakerSynth.h"
#include "host/sdl/StreamTimeline.h"

namespace {

using estirpe::host::SpeakerEntry;

struct Speaker {
  explicit Speaker(int rate) : synth(rate), timeline(rate) {}
  estirpe::host::audio::SpeakerSynth synth;
  estirpe::host::sdl::StreamTimeline timeline;
  std::vector<float> block;
};

// The worklet holds one speaker; it lives as long as the worklet.
std::optional<Speaker>& TheSpeaker() {
  static std::optional<Speaker> speaker;
  return speaker;
}

}  // namespace

extern "C" {

// Starts the speaker at the context's rate; 0 if the rate is too low for it.
EMSCRIPTEN_KEEPALIVE int estirpe_speaker_start(int rate) {
  if (rate < 8000) return 0;
  TheSpeaker().emplace(rate);
  return 1;
}

// An entry as the machine queued it. The step comes as a double, which holds it exactly.
EMSCRIPTEN_KEEPALIVE void estirpe_speaker_add(double startStep, double frequency, int soundSteps,
                                              int silentSteps) {
  if (!TheSpeaker()) return;
  TheSpeaker()->synth.Add(
      SpeakerEntry{static_cast<std::int64_t>(startStep), frequency, soundSteps, silentSteps});
}

// The next `count` samples, when stream sample `nowSample` is sounding; with `frozen` the PC
// stands still and its speaker fades out. The block stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const float* estirpe_speaker_render(double nowSample, int frozen, int count) {
  if (!TheSpeaker() || count <= 0) return nullptr;
  Speaker& speaker = *TheSpeaker();
  speaker.block.resize(static_cast<std::size_t>(count));
  if (frozen != 0) {
    speaker.synth.RenderOff(speaker.block);
  } else {
    const std::int64_t first = speaker.timeline.Next(static_cast<std::int64_t>(nowSample), count);
    speaker.synth.Render(first, speaker.block);
  }
  return speaker.block.data();
}

}  // extern "C"
