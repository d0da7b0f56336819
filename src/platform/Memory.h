#pragma once
// The PC memory that the program uses directly: the 64 KB segment 0x7000 (the graphics bank)
// and the CGA's 16 KB of video memory at segment 0xB800. Offsets wrap by type or by mask, as
// the hardware does, so no offset can reach outside either area.

#include <array>
#include <cstdint>
#include <span>

namespace estirpe::platform {

class Memory {
 public:
  static constexpr std::uint16_t kSegment = 0x7000;

  std::uint8_t& operator[](std::uint16_t offset) { return bytes_[offset]; }
  std::uint8_t operator[](std::uint16_t offset) const { return bytes_[offset]; }
  // The little-endian word at `offset`; its high byte wraps to offset 0 after 0xFFFF.
  std::uint16_t Word(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] |
                                      bytes_[static_cast<std::uint16_t>(offset + 1)] << 8);
  }
  void SetWord(std::uint16_t offset, std::uint16_t value) {
    bytes_[offset] = static_cast<std::uint8_t>(value);
    bytes_[static_cast<std::uint16_t>(offset + 1)] = static_cast<std::uint8_t>(value >> 8);
  }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, 65536> bytes_{};
};

class VideoMemory {
 public:
  static constexpr std::uint16_t kSize = 0x4000;
  static constexpr std::uint16_t kMask = kSize - 1;

  std::uint8_t operator[](std::uint16_t offset) const { return bytes_[offset & kMask]; }
  void Write(std::uint16_t offset, std::uint8_t value) {
    bytes_[offset & kMask] = value;
    changed_ = true;
  }
  void Fill(std::uint8_t value) {
    bytes_.fill(value);
    changed_ = true;
  }
  // Whether anything was written since the last call; the renderer presents only then.
  bool TakeChanged() {
    const bool was = changed_;
    changed_ = false;
    return was;
  }
  void MarkChanged() { changed_ = true; }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
  bool changed_ = true;
};

}  // namespace estirpe::platform
