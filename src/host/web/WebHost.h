#pragma once
// The host for people in a browser: the page's canvas shows the frames, its keys come in, the
// page plays the speaker. Emulated time is paced by the page's clock; the waits give the page
// its thread back (Asyncify), and a hidden tab or a page without the focus stops the clock.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "host/headless/Inspector.h"
#include "host/realtime/Pacer.h"
#include "host/sdl/ScreenLayout.h"
#include "host/web/Controls.h"
#include "host/web/WebSpeaker.h"

namespace estirpe::host::web {

class WebHost final : public Host {
 public:
  WebHost();

  // What answers the page's questions about the program (window.estirpe.inspect()), if set.
  void SetInspector(headless::Inspector* inspector) { inspector_ = inspector; }
  // What the touch controls and pads mean, and which controls to show; without it they press
  // nothing and none are shown.
  void SetProgramView(const ProgramView* view) { view_ = view; }
  // What answers the page's question for the session's recording so far
  // (window.estirpe.recording()), if set.
  void SetRecording(std::function<std::string()> recording) { recording_ = std::move(recording); }

  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override;
  // Throws std::invalid_argument if the pixels do not match the size.
  void Present(const Frame& frame) override;
  void Sound(const SpeakerEntry& entry) override { speaker_.Add(entry); }
  // Lets the worklet play the last sounds out, briefly.
  void PlayOut() override;
  void ShowStatus(const std::string& line) override;

 private:
  // Takes in what the page has for us: input, focus, the canvas's size.
  void Pump();
  // Draws the changed areas of the frame (or everything) with one call to the page: each
  // area is blown up on its own, the page is handed the box around them all.
  void Draw(const std::vector<sdl::Rect>& areas, bool whole);
  // Blows up one box of the frame (x1, y1 past its end) into the page's pixels.
  void Scale(int x0, int y0, int x1, int y1, int sx, int sy);

  void Answer();
  void OnControl(const std::string& name, bool down);
  void OnPad(const std::string& value, bool down);

  headless::Inspector* inspector_ = nullptr;
  const ProgramView* view_ = nullptr;
  std::function<std::string()> recording_;
  ControlKeys controls_;
  Panel panel_ = Panel::kNone;
  realtime::Pacer pacer_;
  WebSpeaker speaker_;
  std::vector<Event> pending_;
  Frame last_;
  std::vector<std::uint8_t> rgba_;  // the frame blown up by whole numbers
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
};

}  // namespace estirpe::host::web
