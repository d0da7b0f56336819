#pragma once
// Physical key positions (SDL scancodes) to the scan codes of a PC keyboard, so that the game's
// keys sit where they were whatever the player's layout.

#include <cstdint>

#include <SDL_scancode.h>

namespace estirpe::host::sdl {

// The PC scan code (1..88) for a key, or 0 for a key the PC had no place for.
std::uint8_t PcScanCode(SDL_Scancode code);

}  // namespace estirpe::host::sdl
