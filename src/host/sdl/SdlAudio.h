#pragma once
// Plays speaker entries on the sound card. The device's callback renders the stream a fixed
// latency behind the emulated moment that real time has reached (see StreamTimeline), so what
// the queue says is sounding now is heard a moment later, and the device's own clock never
// drives the program. While the PC is frozen the speaker is silent. Which device is open, of
// what block size, or none, follows a DevicePlan: the host lets it look at each of its polls.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include <SDL_audio.h>

#include "host/Host.h"
#include "host/audio/SpeakerSynth.h"
#include "host/realtime/Pacer.h"
#include "host/sdl/DevicePlan.h"
#include "host/sdl/StreamTimeline.h"

namespace estirpe::host::sdl {

class SdlAudio {
 public:
  static constexpr int kRate = 48000;

  // Opens the default output device. If there is none the sound is dropped, and one line on
  // stderr says so.
  explicit SdlAudio(const realtime::Pacer& pacer);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Whether the sound plays (its device may be resting).
  bool IsOpen() const { return available_; }
  void Queue(const SpeakerEntry& entry);
  // Opens, changes or closes the device as the plan says; from the program's thread.
  void Tend();
  // Waits until the device has played every entry queued so far, for at most `limit`.
  void PlayOut(std::chrono::milliseconds limit);

 private:
  // Opens a device of the gear's size (at the rate of the first, once there is one).
  bool Open(Gear gear);
  void Close();
  std::int64_t NowSample() const;
  static void SDLCALL Callback(void* self, Uint8* stream, int bytes);
  void Fill(std::span<float> out);

  const realtime::Pacer& pacer_;
  bool subsystem_ = false;
  bool available_ = false;  // a device opened once: the sound plays
  SDL_AudioDeviceID device_ = 0;
  Gear gear_ = Gear::kRest;
  int rate_ = kRate;
  std::unique_ptr<DevicePlan> plan_;  // the program's thread only
  std::int64_t retryAt_ = 0;          // no device before this stream sample, after a failure

  std::mutex mutex_;  // guards what follows, shared with the device's thread
  std::unique_ptr<audio::SpeakerSynth> synth_;
  std::unique_ptr<StreamTimeline> timeline_;
  std::int64_t queuedEnd_ = 0;   // the sample at which the last entry queued ends
  std::int64_t playedUpTo_ = 0;  // the stream sample after the last one handed to the device
};

}  // namespace estirpe::host::sdl
