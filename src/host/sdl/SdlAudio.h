#pragma once
// Plays speaker entries on the sound card. The device's callback renders the stream a fixed
// latency behind the host clock, so what the queue says is sounding now is heard a moment
// later, and the device's own clock never drives the program.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include <SDL_audio.h>

#include "host/Host.h"
#include "host/audio/SpeakerSynth.h"
#include "host/sdl/SteadyClock.h"

namespace estirpe::host::sdl {

class SdlAudio {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kBufferSamples = 512;
  static constexpr int kLatencyMs = 40;
  // Past this much apart, the device's clock and the host's are brought together again.
  static constexpr int kDriftMs = 50;

  // Opens the default output device. If there is none the sound is dropped, and one line on
  // stderr says so.
  explicit SdlAudio(const SteadyClock& clock);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool IsOpen() const { return device_ != 0; }
  void Queue(const SpeakerEntry& entry);

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int bytes);
  void Fill(std::span<float> out);

  const SteadyClock& clock_;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = kRate;

  std::mutex mutex_;  // guards what follows, shared with the device's thread
  std::unique_ptr<audio::SpeakerSynth> synth_;
  std::int64_t position_ = 0;  // next sample of the stream to render
  bool anchored_ = false;
};

}  // namespace estirpe::host::sdl
