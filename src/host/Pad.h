#pragma once
// A gamepad's inputs as a host sees them, whatever the pad. A host turns pad presses into
// ordinary key events; which key a press means is the program's business, asked at the moment
// of the press through a PadMapping.

#include <cstdint>
#include <functional>

namespace estirpe::host {

enum class PadInput : std::uint8_t {
  kUp,  // the d-pad or the left stick
  kDown,
  kLeft,
  kRight,
  kA,  // the face buttons by position: A bottom, B right, X left, Y top
  kB,
  kX,
  kY,
  kBack,
  kStart,
  kOther,  // shoulders, triggers, stick clicks and the rest
};
inline constexpr std::size_t kPadInputCount = static_cast<std::size_t>(PadInput::kOther) + 1;

// The PC scan code (1..127) that a press of `input` means now, or 0 for none. The release
// sends the key up of whatever the press sent.
using PadMapping = std::function<std::uint8_t(PadInput input)>;

}  // namespace estirpe::host
