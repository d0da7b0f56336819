#pragma once
// Whether SDL's video found a display to show the window on.

namespace estirpe::host::sdl {

// With no display to reach, SDL falls back to drivers that show nothing (offscreen, dummy): a
// play session there would run unseen until killed. Throws std::runtime_error saying why there
// is no display, unless the user chose the video driver himself (SDL_VIDEODRIVER), as tests do.
// Called once SDL's video has started.
void RequireDisplay();

}  // namespace estirpe::host::sdl
