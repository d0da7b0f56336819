#pragma once
// Drawing images of the bank onto the 320x200 screen. The place of each screen line comes
// from the bank's line-offset table; nothing is clipped, and offsets wrap as on the PC.

#include <cstdint>

#include "platform/Memory.h"

namespace estirpe::graphics {

// Combines the image (lines x words 16-bit words from bank offset src) with the screen by
// exclusive or, its top line on screen line `row`, its left edge at byte column `xbyte`.
void WINXOR(const platform::Memory& bank, platform::VideoMemory& video, std::int16_t row,
            std::int16_t xbyte, std::int16_t lines, std::int16_t words, std::int16_t src);
// The same, replacing what is there.
void WINPOKE(const platform::Memory& bank, platform::VideoMemory& video, std::int16_t row,
             std::int16_t xbyte, std::int16_t lines, std::int16_t words, std::int16_t src);

}  // namespace estirpe::graphics
