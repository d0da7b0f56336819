#pragma once
// Whether SDL's video found a display to show the window on.

namespace estirpe::host::sdl {

// With no display to reach, SDL falls back to drivers that show nothing (offscreen, dummy): a
// play session there would run unseen until killed. Throws std::runtime_error saying why there
// is no display, unless the user chose the video driver himself (SDL_VIDEODRIVER), as tests do.
// Called once SDL's video has started.
void RequireDisplay();

// Before SDL's video starts: where no Wayland display can be reached (neither WAYLAND_DISPLAY
// nor XDG_RUNTIME_DIR set), SDL is kept from trying one, whose library would print a line of
// its own beside the program's. Leaves a driver the user chose alone.
void SkipUnreachableDisplays();

}  // namespace estirpe::host::sdl
