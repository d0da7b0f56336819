#include "host/sdl/SdlAudio.h"

#include <algorithm>
#include <iostream>
#include <thread>

#include <SDL.h>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace estirpe::host::sdl {

namespace {

// Sound libraries print their own complaints about a missing card, several lines of them;
// while the device is being opened they are hushed, and one line of ours says it instead.
class QuietStderr {
 public:
#if defined(__unix__)
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
#else
  QuietStderr() = default;
#endif
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  [[maybe_unused]] int saved_ = -1;
};

}  // namespace

SdlAudio::SdlAudio(const realtime::Pacer& pacer) : pacer_(pacer) {
  {
    const QuietStderr quiet;
    Open();
  }
  if (device_ == 0) {
    std::cerr << "estirpe: no audio device (" << SDL_GetError() << "); playing without sound\n";
    // Nothing will be played, so the audio threads need not stay.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return;
  }
  // The device starts paused, so nothing calls back before the synth exists.
  synth_ = std::make_unique<audio::SpeakerSynth>(rate_);
  timeline_ = std::make_unique<StreamTimeline>(rate_);
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::Open() {
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!subsystem_) return;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ != 0) rate_ = have.freq;
}

SdlAudio::~SdlAudio() {
  // Closing waits for the device's thread, so the callback cannot outlive this object.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Queue(const SpeakerEntry& entry) {
  if (device_ == 0) return;
  const std::lock_guard lock(mutex_);
  synth_->Add(entry);
  queuedEnd_ = std::max(queuedEnd_, synth_->SampleAtStep(entry.startStep + entry.soundSteps));
}

void SdlAudio::PlayOut(std::chrono::milliseconds limit) {
  if (device_ == 0) return;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    {
      const std::lock_guard lock(mutex_);
      if (playedUpTo_ >= queuedEnd_) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // What the device holds in its buffer has still to come out of the speaker.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 * kBufferSamples / rate_));
}

void SDLCALL SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  const auto count = static_cast<std::size_t>(bytes) / sizeof(float);
  // SDL hands over a float buffer for AUDIO_F32SYS; the byte pointer is only its C spelling.
  static_cast<SdlAudio*>(self)->Fill({reinterpret_cast<float*>(stream), count});
}

void SdlAudio::Fill(std::span<float> out) {
  const std::lock_guard lock(mutex_);
  // A frozen PC's speaker is off; its clock stands, so the stream goes on from there after.
  if (pacer_.Frozen()) {
    synth_->RenderOff(out);
    return;
  }
  const std::int64_t now = pacer_.EmulatedNow() * rate_ / kTimerHz;
  const std::int64_t first = timeline_->Next(now, static_cast<std::int64_t>(out.size()));
  synth_->Render(first, out);
  playedUpTo_ = first + static_cast<std::int64_t>(out.size());
}

}  // namespace estirpe::host::sdl
