#pragma once
// Events pushed into SDL's queue from a test, as the window system would deliver them.

#include <SDL.h>

namespace estirpe::testing {

inline void PushKey(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  SDL_PushEvent(&event);
}

// The player closes the window.
inline void PushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace estirpe::testing
