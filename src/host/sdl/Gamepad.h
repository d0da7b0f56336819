#pragma once
// The game controllers plugged in, before the start or during the run, turned into key events:
// each press asks the mapping which scan code it means, and its release lets go of that code.
// The d-pad and the left stick are the four directions; the triggers are buttons.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "host/Host.h"
#include "host/Pad.h"

namespace estirpe::host::sdl {

class Gamepad {
 public:
  using KeySink = std::function<void(const KeyEvent&)>;

  // Opens the pads already there. Without a game controller subsystem there are no pads,
  // which is no error.
  explicit Gamepad(KeySink sink);
  ~Gamepad();
  Gamepad(const Gamepad&) = delete;
  Gamepad& operator=(const Gamepad&) = delete;

  // Until a mapping is given, presses mean nothing.
  void SetMapping(PadMapping mapping) { mapping_ = std::move(mapping); }
  // Reads the pads, which queues their events; SDL does not do it by itself.
  void Update();
  // Takes the controllers' events; leaves every other event alone.
  void Handle(const SDL_Event& event);
  // How long a wait may sleep before it looks at the pads again, as their presses wake
  // nothing: not long while a pad is in use, longer once it has lain still a while, and
  // without limit when there is none.
  std::optional<int> LookAfterMs() const;

 private:
  struct ControllerCloser {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
  };
  // Stick halves and triggers that count as pressed, kept with hysteresis.
  enum Lever : std::uint8_t {
    kStickUp,
    kStickDown,
    kStickLeft,
    kStickRight,
    kLeftTrigger,
    kRightTrigger,
    kLeverCount
  };
  struct Pad {
    std::unique_ptr<SDL_GameController, ControllerCloser> controller;
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
    std::array<bool, kLeverCount> levers{};
    // How many of the pad's buttons and levers hold each input, and the code its press sent.
    std::array<int, kPadInputCount> holders{};
    std::array<std::uint8_t, kPadInputCount> sent{};
  };

  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  void OnButton(Pad& pad, int button, bool down);
  void OnAxis(Pad& pad, int axis, int value);
  void SetLever(Pad& pad, Lever lever, int travel);
  void Hold(Pad& pad, PadInput input);
  void Let(Pad& pad, PadInput input);
  void KeyDown(std::uint8_t code);
  void KeyUp(std::uint8_t code);

  KeySink sink_;
  PadMapping mapping_;
  bool started_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
  Uint64 lastEventMs_ = 0;
  // Pads and buttons that press the same key share it: it goes up when the last lets go.
  std::array<int, 128> keyHolders_{};
};

}  // namespace estirpe::host::sdl
