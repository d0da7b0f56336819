#pragma once
// The keyboard side of the PC: interrupt vector 9, the BIOS handler with its buffer of typed
// keys, and the resident game handler that keeps the table of held keys in segment 0x7000.
// Key events reach whichever handler vector 9 points at, as the interrupt would.

#include <cstdint>
#include <deque>
#include <string>

#include "host/Host.h"
#include "platform/Checksum.h"
#include "platform/Memory.h"

namespace estirpe::platform {

struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const FarPointer&) const = default;
};

// Where the system's own handler lives, and where the game's handler file is loaded. While
// vector 9 points at the latter, key events set and clear the key table after it, one byte
// per scan code, as that handler does on the PC.
inline constexpr FarPointer kBiosKeyboardHandler{0xF000, 0xE987};
inline constexpr FarPointer kResidentKeyboardHandler{Memory::kSegment, 0xFE00};
inline constexpr std::uint16_t kResidentKeyTable = 0xFF00;

class Keyboard {
 public:
  static constexpr std::size_t kBufferSize = 15;  // as many keys as the BIOS buffer holds

  explicit Keyboard(Memory& bank) : bank_(bank) {}

  FarPointer Vector() const { return vector_; }
  void SetVector(FarPointer vector) { vector_ = vector; }

  void Deliver(const host::Event& event);
  // The next typed key: one character, or a zero byte and the scan code; empty when none.
  std::string ReadBuffer();
  bool BufferEmpty() const { return buffer_.empty(); }

  // The key table lives in the bank, which is hashed with the rest of memory.
  void HashState(Checksum& hash) const;

 private:
  void OnKey(const host::KeyEvent& key);
  void OnText(const host::TextEvent& text);
  bool Push(std::string stroke);

  Memory& bank_;
  FarPointer vector_ = kBiosKeyboardHandler;
  std::deque<std::string> buffer_;
  // A keypad key gives a cursor code at once; if the layout then types a digit for it, the
  // digit replaces the code, as with Num Lock on.
  bool lastWasKeypadCode_ = false;
};

}  // namespace estirpe::platform
