#include "host/web/WebKeymap.h"

namespace estirpe::host::web {

namespace {

struct Key {
  std::string_view code;
  std::uint8_t pc;
};

// The 83-key layout, in scan code order, then the keys a later keyboard added in the same
// places: the arrows and the block above them share the keypad's codes.
constexpr Key kKeys[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"ControlLeft", 29},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"ShiftLeft", 42},
    {"Backslash", 43},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"ShiftRight", 54},
    {"NumpadMultiply", 55},
    {"AltLeft", 56},
    {"Space", 57},
    {"CapsLock", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"NumLock", 69},
    {"ScrollLock", 70},
    {"Numpad7", 71},
    {"Numpad8", 72},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"Numpad1", 79},
    {"Numpad2", 80},
    {"Numpad3", 81},
    {"Numpad0", 82},
    {"NumpadDecimal", 83},

    {"Home", 71},
    {"ArrowUp", 72},
    {"PageUp", 73},
    {"ArrowLeft", 75},
    {"ArrowRight", 77},
    {"End", 79},
    {"ArrowDown", 80},
    {"PageDown", 81},
    {"Insert", 82},
    {"Delete", 83},
    {"ControlRight", 29},
    {"AltRight", 56},
    {"NumpadEnter", 28},
    {"NumpadDivide", 53},
    // On ISO boards the key beside Enter is "Backslash" too; the one left of Z has its own code.
    {"IntlBackslash", 86},
    {"F11", 87},
    {"F12", 88},
};

}  // namespace

std::uint8_t PcScanCode(std::string_view code) {
  for (const Key& key : kKeys) {
    if (key.code == code) return key.pc;
  }
  return 0;
}

}  // namespace estirpe::host::web
