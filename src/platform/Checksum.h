#pragma once
// A 64-bit FNV-1a checksum, for telling whether two runs left the PC in the same state and
// whether a data file is the one a recording was made with. Not for anything secret.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace estirpe::platform {

class Checksum {
 public:
  void Add(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) Byte(byte);
  }
  void Add(std::string_view text) {
    // The length first, so that the boundary between two strings counts too.
    Add(static_cast<std::uint64_t>(text.size()));
    for (const char c : text) Byte(static_cast<std::uint8_t>(c));
  }
  // A long (a size among them) counts as 64 bits wherever it is narrower, as in the page's
  // 32-bit WebAssembly: a state sums the same on every system the program runs on.
  template <typename Integer>
  requires std::is_integral_v<Integer>
  void Add(Integer value) {
    constexpr bool wide = std::is_same_v<Integer, long> || std::is_same_v<Integer, unsigned long>;
    constexpr std::size_t bytes = wide ? sizeof(std::uint64_t) : sizeof(Integer);
    auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < bytes; ++i, bits >>= 8) {
      Byte(static_cast<std::uint8_t>(bits));
    }
  }
  // By its bits (std::bit_cast, where the library has it; the page's does not).
  void Add(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(bits);
  }

  std::uint64_t Value() const { return state_; }

 private:
  void Byte(std::uint8_t byte) { state_ = (state_ ^ byte) * 0x100000001b3ULL; }

  std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

}  // namespace estirpe::platform
