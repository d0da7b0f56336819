#pragma once
// Turns video memory into the picture a CGA monitor shows, by the current mode.

#include <array>
#include <cstdint>

#include "host/Host.h"
#include "platform/Video.h"

namespace estirpe::platform {

// The CGA's 16 colours as RGBI gives them (colour 6 is brown).
inline constexpr std::array<std::uint32_t, 16> kCgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The colour numbers (0..15) that pixel values 0..3 show with this colour-select value.
std::array<int, 4> GraphicsPalette(std::uint8_t colorSelect);

// `blinkVisible` is false in the half of the blink cycle in which blinking text is hidden.
host::Frame Render(const Video& video, bool blinkVisible);

}  // namespace estirpe::platform
