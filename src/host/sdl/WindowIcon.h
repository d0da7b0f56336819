#pragma once

#include <cstdint>
#include <vector>

#include <SDL.h>

namespace estirpe::host::sdl {

// Gives the window the icon of `size` x `size` pixels 0xAARRGGBB; nothing when `argb` does
// not hold that many. An icon that cannot be made is no reason to stop: the window keeps the
// desktop's.
void SetWindowIcon(SDL_Window& window, const std::vector<std::uint32_t>& argb, int size);

}  // namespace estirpe::host::sdl
