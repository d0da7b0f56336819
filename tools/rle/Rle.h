#pragma once
// The run-length coding of the packed data files: a control byte c with count n = c & 0x7F,
// 0x01-0x7F copies the next n bytes, 0x81-0xFF writes the next byte n times, 0x00 ends.
// The reader also stops once it has written 16384 bytes, so that many need no end byte.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace estirpe::rle {

inline constexpr std::size_t kMaxUnpacked = 16384;  // the reader never writes more
inline constexpr std::size_t kMaxRun = 127;
inline constexpr std::uint8_t kEnd = 0x00;
inline constexpr std::uint8_t kRepeatBit = 0x80;

// Packs `bytes` (at most kMaxUnpacked of them, else std::invalid_argument) into the shortest
// run sequence, ending with kEnd unless exactly kMaxUnpacked bytes are packed. Among equally
// short codings it takes the one with the fewest literal bytes: equal bytes become a repeat
// run wherever that costs nothing. Never emits 0x80, nor runs of one repeated byte.
std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes);

}  // namespace estirpe::rle
