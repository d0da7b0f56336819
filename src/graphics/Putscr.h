#pragma once

#include <cstdint>

#include "platform/Memory.h"

namespace estirpe::graphics {

// Copies the 16384-byte picture at bank offset `source` into video memory. Zero bytes are
// transparent, except that each run of non-zero bytes gets a zero byte on either side.
void PUTSCR(const platform::Memory& bank, platform::VideoMemory& video, std::uint16_t source);

}  // namespace estirpe::graphics
