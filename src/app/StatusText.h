#pragma once
// The window's line about the run, drawn in the PC's own 8x8 font: a replay's place and speed
// read like the game's own text beside it.

#include <cstdint>
#include <string>

#include "host/Host.h"

namespace estirpe::app {

inline constexpr std::uint32_t kStatusColour = 0x55FFFF;  // CGA light cyan

// `utf8` as one row of 8x8 characters in code page 437, kStatusColour on black: 8 pixels high
// and 8 wide for each character. A character the font cannot draw shows as '?'.
host::Frame StatusText(const std::string& utf8);

}  // namespace estirpe::app
