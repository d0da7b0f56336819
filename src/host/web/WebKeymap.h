#pragma once
// Physical key positions as the browser names them (KeyboardEvent.code) to the scan codes of a
// PC keyboard, the same places as the desktop's map, so the game's keys sit where they were
// whatever the player's layout.

#include <cstdint>
#include <string_view>

namespace estirpe::host::web {

// The PC scan code (1..88) for a key, or 0 for a key the PC had no place for.
std::uint8_t PcScanCode(std::string_view code);

}  // namespace estirpe::host::web
