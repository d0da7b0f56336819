// Line input from the BIOS key buffer, with the editing keys of the PC's line editor.

#include <string>

#include "platform/Machine.h"

namespace estirpe::platform {

namespace {

constexpr std::size_t kMaxLength = 255;

bool IsBackspace(const std::string& key) {
  return key == "\x08" || key == std::string{'\0', 75};
}

// The text after leading blanks, up to the first comma.
std::string LineValue(const std::string& typed) {
  const std::size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::string rest = typed.substr(first);
  return rest.substr(0, rest.find(','));
}

}  // namespace

std::string Machine::LineInput(std::string_view prompt) {
  // Set while the keys are taken, cleared however the input ends (a closed window throws).
  struct Reading {
    bool& flag;
    explicit Reading(bool& flag) : flag(flag) { flag = true; }
    ~Reading() { flag = false; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
  } reading(readingLine_);
  video_.Print(prompt);
  std::string typed;
  const auto eraseLast = [&] {
    typed.pop_back();
    video_.CursorBack();
    video_.PrintChar(' ');
    video_.CursorBack();
  };
  for (;;) {
    const std::string key = ReadKey();
    if (key.empty()) continue;
    if (key == "\x0D") break;
    if (IsBackspace(key)) {
      if (!typed.empty()) eraseLast();
    } else if (key == "\x1B") {
      while (!typed.empty()) eraseLast();
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 0x20 && key[0] != 0x7F &&
               typed.size() < kMaxLength) {
      typed += key;
      video_.PrintChar(static_cast<std::uint8_t>(key[0]));
    }
  }
  video_.NewLine();
  return LineValue(typed);
}

}  // namespace estirpe::platform
