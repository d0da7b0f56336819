#pragma once
// The host for people: a window that shows the frames, the keyboard, gamepads, and the sound
// card.
// This header does not include SDL, so the program's main can create one without it.

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/Pad.h"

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
  // The window's icon: iconSize x iconSize pixels 0xAARRGGBB, row after row; none if empty.
  std::vector<std::uint32_t> icon;
  int iconSize = 0;
  // Also given every speaker entry, when set. Must outlive the host.
  audio::SoundRecorder* recorder = nullptr;
  // Without it, the PC stands still while the window has no keyboard focus or is minimised.
  bool keepRunning = false;
  // Where the picture is drawn: on a real GPU when there is one (kAuto), or always on the GPU,
  // or always on the processor.
  RendererChoice renderer = RendererChoice::kAuto;
  // Draws text about the run (UTF-8) as pixels, 8 high: each word of a line, which is shown in
  // a strip below the picture, blown up by whole numbers; without it no line is shown.
  std::function<Frame(const std::string&)> statusText;
};

class SdlHost final : public Host {
 public:
  // Opens the window; throws std::runtime_error if video cannot start or there is no display
  // (unless SDL_VIDEODRIVER chose a driver). A missing audio device only means silence.
  explicit SdlHost(const SdlOptions& options = {});
  ~SdlHost() override;

  // Sleeps until real time reaches the emulated deadline; a key or text arriving ends the wait
  // at the next speaker step. While the PC is frozen, the wait stands still with its clock.
  // Throws WindowClosed once the window has been closed, Interrupted once a signal has asked the
  // program to stop, DisplayLost once the window's display has gone.
  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override;
  // Throws std::invalid_argument if the pixels do not match the size.
  void Present(const Frame& frame) override;
  void Sound(const SpeakerEntry& entry) override;
  // Lets the last sound play to its end, for a tenth of a second at most.
  void PlayOut() override;
  // Shows the line below the picture, which shrinks to make room; the window keeps its size.
  // An empty line takes the strip away. Throws std::invalid_argument if the drawn line's
  // pixels do not match its size.
  void ShowStatus(const std::string& line) override;
  // Shows an error (UTF-8) in a box over the window, with the window's title, until the player
  // closes it; the PC stands still meanwhile.
  void ShowError(const std::string& text);
  // The keys and pad presses the PC has been told are down and not yet up.
  std::bitset<128> KeysHeld() const override;

  // The whole window as it shows now (bars included), for checks and screenshots.
  Frame Capture();
  bool HasAudio() const;
  // Whether the picture is drawn by an SDL renderer on the GPU, not on the processor.
  bool DrawsOnGpu() const;
  // The emulated moment that real time has reached, for measuring how closely waits keep time.
  Cycles PacedNow() const;
  // What the pads' presses mean, asked at each press; until it is set they mean nothing.
  void SetPadMapping(PadMapping mapping);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace estirpe::host::sdl
