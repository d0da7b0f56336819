#include "host/sdl/DisplayWatch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace estirpe::host::sdl {

namespace {

// Xlib's own handler prints its line and exits; this one lets the exit handler below decide.
int Quietly(Display* /*display*/) {
  return 0;
}

void OnLost(Display* /*display*/, void* watch) {
  static_cast<DisplayWatch*>(watch)->NoteLost();
}

}  // namespace

void DisplayWatch::Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (watching_ || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  name_ = DisplayString(display);
  // Returning from both handlers is what keeps the process: Xlib marks the connection dead and
  // its later calls on it, the window's close included, return at once.
  previous_ = XSetIOErrorHandler(Quietly);
  XSetIOErrorExitHandler(display, OnLost, this);
  watching_ = true;
}

DisplayWatch::~DisplayWatch() {
  // The display is closed by now; its exit handler went with it.
  if (watching_) XSetIOErrorHandler(previous_);
}

}  // namespace estirpe::host::sdl
