#pragma once
// The host for people: a window that shows the frames, the keyboard, and the sound card.
// This header does not include SDL, so the program's main can create one without it.

#include <memory>
#include <string>

#include "host/Host.h"

namespace estirpe::host::audio {
class SoundRecorder;
}

namespace estirpe::host::sdl {

enum class RendererChoice { kAuto, kGpu, kSoftware };

struct SdlOptions {
  bool fullscreen = false;
  // The window's first size as a multiple of 320x240; 0 picks the largest that fits the desktop.
  int scale = 0;
  // No audio device at all.
  bool mute = false;
  std::string title = "Estirpe";
  // Also given every speaker entry, when set. Must outlive the host.
  audio::SoundRecorder* recorder = nullptr;
  // Where the picture is drawn: on a real GPU when there is one (kAuto), or always on the GPU,
  // or always on the processor.
  RendererChoice renderer = RendererChoice::kAuto;
};

class SdlHost final : public Host {
 public:
  // Opens the window; throws std::runtime_error if video cannot start. A missing audio
  // device only means silence.
  explicit SdlHost(const SdlOptions& options = {});
  ~SdlHost() override;

  // Sleeps until real time reaches the emulated deadline; a key or text arriving ends the wait
  // at the next speaker step. Throws WindowClosed once the window has been closed.
  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override;
  // Throws std::invalid_argument if the pixels do not match the size.
  void Present(const Frame& frame) override;
  void Sound(const SpeakerEntry& entry) override;

  // The whole window as it shows now (bars included), for checks and screenshots.
  Frame Capture();
  bool HasAudio() const;
  // Whether the picture is drawn by an SDL renderer on the GPU, not on the processor.
  bool DrawsOnGpu() const;
  // The emulated moment that real time has reached, for measuring how closely waits keep time.
  Cycles PacedNow() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace estirpe::host::sdl
