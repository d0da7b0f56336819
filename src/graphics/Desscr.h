#pragma once

#include <cstdint>

#include "platform/Memory.h"

namespace estirpe::graphics {

// Unpacks run-length packed data from bank offset `source` to bank offset `destination`,
// until an end byte or until 16384 bytes or more are written (a run is never cut).
void DESSCR(platform::Memory& bank, std::uint16_t source, std::uint16_t destination);

}  // namespace estirpe::graphics
