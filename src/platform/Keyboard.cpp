#include "platform/Keyboard.h"

#include <variant>

#include "platform/Cp437.h"

namespace estirpe::platform {

namespace {

// What the BIOS stores for keys that type no character of the layout's: Esc, Backspace,
// Tab and Enter their control characters; function and cursor keys a zero and the scan code.
std::string BiosStroke(std::uint8_t scanCode) {
  switch (scanCode) {
    case 1:
      return "\x1B";
    case 14:
      return "\x08";
    case 15:
      return "\x09";
    case 28:
      return "\x0D";
    default:
      break;
  }
  const bool functionKey = scanCode >= 59 && scanCode <= 68;
  const bool keypadKey = scanCode >= 71 && scanCode <= 83 && scanCode != 74 && scanCode != 78;
  if (functionKey || keypadKey) return std::string{'\0', static_cast<char>(scanCode)};
  if (scanCode == 87 || scanCode == 88) {  // F11 and F12
    return std::string{'\0', static_cast<char>(scanCode + 46)};
  }
  return {};
}

}  // namespace

void Keyboard::Deliver(const host::Event& event) {
  if (const auto* key = std::get_if<host::KeyEvent>(&event)) {
    OnKey(*key);
  } else {
    OnText(std::get<host::TextEvent>(event));
  }
}

void Keyboard::OnKey(const host::KeyEvent& key) {
  const std::uint8_t scanCode = key.scanCode & 0x7F;
  if (vector_ == kResidentKeyboardHandler) {
    bank_[static_cast<std::uint16_t>(kResidentKeyTable + scanCode)] = key.down ? 1 : 0;
    return;
  }
  if (vector_ != kBiosKeyboardHandler || !key.down) return;
  std::string stroke = BiosStroke(scanCode);
  lastWasKeypadCode_ = false;
  if (stroke.empty()) return;
  lastWasKeypadCode_ = Push(std::move(stroke)) && scanCode >= 71 && scanCode <= 83;
}

void Keyboard::OnText(const host::TextEvent& text) {
  if (vector_ != kBiosKeyboardHandler) return;
  if (lastWasKeypadCode_ && !buffer_.empty()) buffer_.pop_back();
  lastWasKeypadCode_ = false;
  // Control characters type nothing; the keys that have a meaning send their own codes.
  std::string printable;
  for (const char c : text.utf8) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) printable += c;
  }
  for (char c : Utf8ToCp437(printable)) {
    // The symbols the screen shows for the control codes (a note for 0x0D, an arrow for 0x1B)
    // would be Enter or Esc in the buffer: they type a stand-in, as what the code page lacks.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) c = '?';
    Push(std::string(1, c));
  }
}

bool Keyboard::Push(std::string stroke) {
  // A full BIOS buffer drops the key.
  if (buffer_.size() >= kBufferSize) return false;
  buffer_.push_back(std::move(stroke));
  return true;
}

std::string Keyboard::ReadBuffer() {
  if (buffer_.empty()) return {};
  std::string stroke = std::move(buffer_.front());
  buffer_.pop_front();
  return stroke;
}

void Keyboard::HashState(Checksum& hash) const {
  hash.Add(vector_.segment);
  hash.Add(vector_.offset);
  hash.Add(buffer_.size());
  for (const std::string& stroke : buffer_) hash.Add(stroke);
  hash.Add(lastWasKeypadCode_);
}

}  // namespace estirpe::platform
