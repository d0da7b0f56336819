#include "host/sdl/DisplayCheck.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace estirpe::host::sdl {

namespace {

bool ShowsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

std::string Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

// SDL tries the drivers of real displays first and keeps no word of why they failed.
std::string WhyNoDisplay() {
  const std::string x11 = Set("DISPLAY");
  const std::string wayland = Set("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "DISPLAY is not set";
  std::string why;
  if (!x11.empty()) why = "cannot connect to the X display '" + x11 + "'";
  if (!wayland.empty()) {
    why += (why.empty() ? "" : ", nor ") + std::string("to the Wayland display '") + wayland + "'";
  }
  return why;
}

bool UserChoseDriver() {
  return !Set("SDL_VIDEODRIVER").empty();
}

}  // namespace

void SkipUnreachableDisplays() {
  if (UserChoseDriver() || !Set("WAYLAND_DISPLAY").empty() || !Set("XDG_RUNTIME_DIR").empty()) {
    return;
  }
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string driver = SDL_GetVideoDriver(i);
    if (driver != "wayland") drivers += (drivers.empty() ? "" : ",") + driver;
  }
  // SDL tries the drivers of a list in its order, as it would try all of them.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
}

void RequireDisplay() {
  if (UserChoseDriver()) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && !ShowsNothing(driver)) return;
  throw std::runtime_error("cannot open the window: no display (" + WhyNoDisplay() + ")");
}

}  // namespace estirpe::host::sdl
