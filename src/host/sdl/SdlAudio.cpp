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
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  {
    const QuietStderr quiet;
    available_ = subsystem_ && Open(Gear::kQuick);
  }
  if (!available_) {
    std::cerr << "estirpe: no audio device (" << SDL_GetError() << "); playing without sound\n";
    // Nothing will be played, so the audio threads need not stay.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return;
  }
  plan_ = std::make_unique<DevicePlan>(rate_);
}

bool SdlAudio::Open(Gear gear) {
  const GearSize size = DevicePlan::SizeOf(gear);
  SDL_AudioSpec want{};
  want.freq = rate_;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(size.blockSamples);
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The first device may choose the rate; later ones play the stream at that rate, as the synth
  // was made for it.
  const int changes =
      SDL_AUDIO_ALLOW_SAMPLES_CHANGE | (synth_ ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
  if (device == 0) return false;
  {
    const std::lock_guard lock(mutex_);
    if (!synth_) {
      rate_ = have.freq;
      synth_ = std::make_unique<audio::SpeakerSynth>(rate_);
    }
    timeline_ = std::make_unique<StreamTimeline>(rate_, size.latencyMs, have.samples);
  }
  device_ = device;
  gear_ = gear;
  // The device starts paused, so nothing calls back before the timeline is there.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  // Closing waits for the device's thread, so the callback cannot outlive what it uses.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  gear_ = Gear::kRest;
}

SdlAudio::~SdlAudio() {
  Close();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::int64_t SdlAudio::NowSample() const {
  return pacer_.EmulatedNow() * rate_ / kTimerHz;
}

void SdlAudio::Queue(const SpeakerEntry& entry) {
  if (!available_) return;
  const std::lock_guard lock(mutex_);
  synth_->Add(entry);
  const std::int64_t start = synth_->SampleAtStep(entry.startStep);
  const std::int64_t soundEnd = synth_->SampleAtStep(entry.startStep + entry.soundSteps);
  const std::int64_t end =
      synth_->SampleAtStep(entry.startStep + entry.soundSteps + entry.silentSteps);
  plan_->Queued(start, soundEnd, end);
  queuedEnd_ = std::max(queuedEnd_, soundEnd);
}

void SdlAudio::Tend() {
  if (!available_ || pacer_.Frozen()) return;
  const std::int64_t now = NowSample();
  const Gear wanted = plan_->Wanted(gear_, now);
  if (wanted == gear_ || now < retryAt_) return;
  Close();
  // A device that cannot be had again (the sound server gone) leaves the sound resting; it is
  // asked for again a while later, not at every look.
  if (wanted != Gear::kRest && !Open(wanted)) retryAt_ = now + 2 * std::int64_t{rate_};
}

void SdlAudio::PlayOut(std::chrono::milliseconds limit) {
  if (!available_) return;
  Tend();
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
  const int samples = DevicePlan::SizeOf(gear_).blockSamples;
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 * samples / rate_));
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
  const std::int64_t now = NowSample();
  const std::int64_t first = timeline_->Next(now, static_cast<std::int64_t>(out.size()));
  synth_->Render(first, out);
  playedUpTo_ = first + static_cast<std::int64_t>(out.size());
}

}  // namespace estirpe::host::sdl
