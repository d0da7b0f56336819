#pragma once
// Events pushed into SDL's queue from a test, as the window system would deliver them.

#include <gtest/gtest.h>

#include <SDL.h>

namespace estirpe::testing {

// A key going down or up; an auto-repeat is a further down with `repeat`.
inline void PushKey(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = code;
  event.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The player closes the window.
inline void PushQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace estirpe::testing
