#include "host/sdl/SdlKeymap.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <bitset>
#include <cstdint>

namespace estirpe::host::sdl {
namespace {

struct KeyCase {
  SDL_Scancode sdl;
  int pc;
};

TEST(SdlKeymap, KeysLandOnTheirPcCodes) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_BACKSPACE, 14},
      {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_L, 38},
      {SDL_SCANCODE_GRAVE, 41},
      {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_BACKSLASH, 43},
      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},
      {SDL_SCANCODE_SLASH, 53},
      {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_KP_7, 71},
      {SDL_SCANCODE_KP_PERIOD, 83},
      // Arrows and the block above them take the keypad's codes.
      {SDL_SCANCODE_UP, 72},
      {SDL_SCANCODE_LEFT, 75},
      {SDL_SCANCODE_RIGHT, 77},
      {SDL_SCANCODE_DOWN, 80},
      {SDL_SCANCODE_HOME, 71},
      {SDL_SCANCODE_PAGEUP, 73},
      {SDL_SCANCODE_END, 79},
      {SDL_SCANCODE_PAGEDOWN, 81},
      {SDL_SCANCODE_INSERT, 82},
      {SDL_SCANCODE_DELETE, 83},
      // The right-hand twins of the modifiers and Enter.
      {SDL_SCANCODE_RCTRL, 29},
      {SDL_SCANCODE_RALT, 56},
      {SDL_SCANCODE_KP_ENTER, 28},
      {SDL_SCANCODE_NONUSBACKSLASH, 86},
      {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},
      // No place on a PC keyboard.
      {SDL_SCANCODE_UNKNOWN, 0},
      {SDL_SCANCODE_PRINTSCREEN, 0},
      {SDL_SCANCODE_APPLICATION, 0},
      {SDL_SCANCODE_F13, 0},
      {SDL_SCANCODE_LGUI, 0},
      {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), 0},
  };
  for (const auto& [sdl, pc] : cases) EXPECT_EQ(PcScanCode(sdl), pc) << SDL_GetScancodeName(sdl);
}

TEST(SdlKeymap, EveryKeyOfThePcKeyboardCanBeReached) {
  std::bitset<128> reached;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const int pc = PcScanCode(static_cast<SDL_Scancode>(code));
    ASSERT_TRUE(pc <= 83 || pc == 86 || pc == 87 || pc == 88) << code << " -> " << pc;
    reached.set(static_cast<std::size_t>(pc));
  }
  for (int pc = 1; pc <= 83; ++pc) EXPECT_TRUE(reached[static_cast<std::size_t>(pc)]) << pc;
}

}  // namespace
}  // namespace estirpe::host::sdl
