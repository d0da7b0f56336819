#include "host/sdl/Gamepad.h"

#include <algorithm>

namespace estirpe::host::sdl {

namespace {

// A stick half or a trigger is pressed past half its travel and let go below 30%: worn sticks
// that rest off centre press nothing, and one held near the line does not flicker.
constexpr int kPressTravel = 16384;
constexpr int kReleaseTravel = 9830;

// A pad in use is looked at every 10 ms; one that has lain still for two seconds, every 50.
constexpr int kInUseLookMs = 10;
constexpr int kStillLookMs = 50;
constexpr Uint64 kStillAfterMs = 2000;

PadInput InputOf(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadInput::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadInput::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadInput::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadInput::kRight;
    case SDL_CONTROLLER_BUTTON_A:
      return PadInput::kA;
    case SDL_CONTROLLER_BUTTON_B:
      return PadInput::kB;
    case SDL_CONTROLLER_BUTTON_X:
      return PadInput::kX;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadInput::kY;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadInput::kBack;
    case SDL_CONTROLLER_BUTTON_START:
      return PadInput::kStart;
    default:
      return PadInput::kOther;
  }
}

std::size_t Index(PadInput input) {
  return static_cast<std::size_t>(input);
}

}  // namespace

Gamepad::Gamepad(KeySink sink) : sink_(std::move(sink)) {
  // Left to itself, SDL wakes every millisecond to read the pads as long as one is plugged
  // in, which costs several times what a waiting screen does. The host reads them instead,
  // each time it takes its events.
  SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_DEFAULT);
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) return;
  // Pads plugged in before the start; those that come later announce themselves.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

Gamepad::~Gamepad() {
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepad::Update() {
  if (started_) SDL_GameControllerUpdate();
}

std::optional<int> Gamepad::LookAfterMs() const {
  if (pads_.empty()) return std::nullopt;
  return SDL_GetTicks64() - lastEventMs_ < kStillAfterMs ? kInUseLookMs : kStillLookMs;
}

void Gamepad::Handle(const SDL_Event& event) {
  if (event.type >= SDL_CONTROLLERAXISMOTION && event.type <= SDL_CONTROLLERDEVICEREMOVED) {
    lastEventMs_ = SDL_GetTicks64();
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(event.cdevice.which);  // here a device index, not an instance
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(event.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto pad = pads_.find(event.cbutton.which); pad != pads_.end()) {
        OnButton(pad->second, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      return;
    case SDL_CONTROLLERAXISMOTION:
      if (auto pad = pads_.find(event.caxis.which); pad != pads_.end()) {
        OnAxis(pad->second, event.caxis.axis, event.caxis.value);
      }
      return;
    default:
      return;
  }
}

void Gamepad::Open(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex) == SDL_FALSE) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || pads_.contains(id)) return;
  Pad pad;
  pad.controller.reset(SDL_GameControllerOpen(deviceIndex));
  if (!pad.controller) return;
  pads_.emplace(id, std::move(pad));
}

void Gamepad::Close(SDL_JoystickID id) {
  // SDL has let go of whatever the pad held before it says the pad is gone.
  pads_.erase(id);
}

void Gamepad::OnButton(Pad& pad, int button, bool down) {
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
  bool& held = pad.buttons[static_cast<std::size_t>(button)];
  if (held == down) return;
  held = down;
  if (down) {
    Hold(pad, InputOf(button));
  } else {
    Let(pad, InputOf(button));
  }
}

void Gamepad::OnAxis(Pad& pad, int axis, int value) {
  // SDL's stick axes run from -32768 (left, up) to 32767; its triggers from 0 to 32767.
  const int negative = std::min(-value, 32767);
  const int positive = value;
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      SetLever(pad, kStickLeft, negative);
      SetLever(pad, kStickRight, positive);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      SetLever(pad, kStickUp, negative);
      SetLever(pad, kStickDown, positive);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      SetLever(pad, kLeftTrigger, positive);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      SetLever(pad, kRightTrigger, positive);
      break;
    default:
      break;
  }
}

void Gamepad::SetLever(Pad& pad, Lever lever, int travel) {
  bool& pressed = pad.levers[lever];
  const bool now = travel >= (pressed ? kReleaseTravel : kPressTravel);
  if (now == pressed) return;
  pressed = now;
  constexpr std::array<PadInput, kLeverCount> kInputs = {PadInput::kUp,    PadInput::kDown,
                                                         PadInput::kLeft,  PadInput::kRight,
                                                         PadInput::kOther, PadInput::kOther};
  if (now) {
    Hold(pad, kInputs[lever]);
  } else {
    Let(pad, kInputs[lever]);
  }
}

void Gamepad::Hold(Pad& pad, PadInput input) {
  // The d-pad and the stick both hold a direction: only the first to press it asks the mapping.
  if (pad.holders[Index(input)]++ > 0) return;
  std::uint8_t code = mapping_ ? mapping_(input) : 0;
  if (code > 127) code = 0;
  pad.sent[Index(input)] = code;
  if (code != 0) KeyDown(code);
}

void Gamepad::Let(Pad& pad, PadInput input) {
  int& holders = pad.holders[Index(input)];
  if (holders == 0 || --holders > 0) return;
  const std::uint8_t code = pad.sent[Index(input)];
  pad.sent[Index(input)] = 0;
  if (code != 0) KeyUp(code);
}

void Gamepad::KeyDown(std::uint8_t code) {
  if (keyHolders_[code]++ == 0) sink_(KeyEvent{code, true});
}

void Gamepad::KeyUp(std::uint8_t code) {
  if (--keyHolders_[code] == 0) sink_(KeyEvent{code, false});
}

}  // namespace estirpe::host::sdl
