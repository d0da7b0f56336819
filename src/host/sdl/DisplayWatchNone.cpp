// Built without Xlib: a lost display is left to whatever the video driver does.
#include "host/sdl/DisplayWatch.h"

namespace estirpe::host::sdl {

void DisplayWatch::Watch(SDL_Window* /*window*/) {}

DisplayWatch::~DisplayWatch() = default;

}  // namespace estirpe::host::sdl
