// The page reads keys by the browser's names for their places; every place must give the PC
// scan code that the desktop gives for the same key.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/sdl/SdlKeymap.h"
#include "host/web/WebKeymap.h"

namespace estirpe::host::web {
namespace {

std::vector<std::pair<std::string, SDL_Scancode>> SamePlaces() {
  std::vector<std::pair<std::string, SDL_Scancode>> places;
  const auto add = [&](std::string code, int sdl) {
    places.emplace_back(std::move(code), static_cast<SDL_Scancode>(sdl));
  };
  for (int i = 0; i < 26; ++i) add(std::string("Key") + char('A' + i), SDL_SCANCODE_A + i);
  for (int i = 0; i < 9; ++i)
    add(std::string("Digit").append(std::to_string(i + 1)), SDL_SCANCODE_1 + i);
  add("Digit0", SDL_SCANCODE_0);
  for (int i = 0; i < 12; ++i)
    add(std::string("F").append(std::to_string(i + 1)), SDL_SCANCODE_F1 + i);
  for (int i = 0; i < 9; ++i)
    add(std::string("Numpad").append(std::to_string(i + 1)), SDL_SCANCODE_KP_1 + i);
  add("Numpad0", SDL_SCANCODE_KP_0);
  const std::pair<const char*, SDL_Scancode> named[] = {
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Minus", SDL_SCANCODE_MINUS},
      {"Equal", SDL_SCANCODE_EQUALS},
      {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"Tab", SDL_SCANCODE_TAB},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
      {"Enter", SDL_SCANCODE_RETURN},
      {"ControlLeft", SDL_SCANCODE_LCTRL},
      {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Quote", SDL_SCANCODE_APOSTROPHE},
      {"Backquote", SDL_SCANCODE_GRAVE},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"Comma", SDL_SCANCODE_COMMA},
      {"Period", SDL_SCANCODE_PERIOD},
      {"Slash", SDL_SCANCODE_SLASH},
      {"ShiftRight", SDL_SCANCODE_RSHIFT},
      {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
      {"AltLeft", SDL_SCANCODE_LALT},
      {"Space", SDL_SCANCODE_SPACE},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK},
      {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
      {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
      {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
      {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
      {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
      {"Home", SDL_SCANCODE_HOME},
      {"End", SDL_SCANCODE_END},
      {"PageUp", SDL_SCANCODE_PAGEUP},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
      {"ArrowUp", SDL_SCANCODE_UP},
      {"ArrowDown", SDL_SCANCODE_DOWN},
      {"ArrowLeft", SDL_SCANCODE_LEFT},
      {"ArrowRight", SDL_SCANCODE_RIGHT},
      {"ControlRight", SDL_SCANCODE_RCTRL},
      {"AltRight", SDL_SCANCODE_RALT},
      {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
  };
  for (const auto& [code, sdl] : named) add(code, sdl);
  return places;
}

TEST(WebKeymap, EveryPlaceGivesTheDesktopsScanCode) {
  for (const auto& [code, sdl] : SamePlaces()) {
    EXPECT_NE(PcScanCode(code), 0) << code;
    EXPECT_EQ(PcScanCode(code), sdl::PcScanCode(sdl)) << code;
  }
}

TEST(WebKeymap, KeysThePcHadNoPlaceForGiveNothing) {
  for (const char* code :
       {"", "MetaLeft", "ContextMenu", "F13", "AudioVolumeUp", "keya", "KeyA "}) {
    EXPECT_EQ(PcScanCode(code), 0) << '"' << code << '"';
  }
}

}  // namespace
}  // namespace estirpe::host::web
