#pragma once
// The CGA 320x200 four-colour pixel format: four pixels a byte, the leftmost in bits 7-6.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Grid.h"

namespace estirpe::mkdata {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kVideoSize = 16384;

// Video-memory offset of the first byte of screen line y: even lines from 0, odd from 0x2000.
constexpr std::uint16_t LineOffset(int y) {
  return static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2));
}

// The grid's rows one after another, width/4 bytes each (the sprite layout). The width must be
// a multiple of 4.
std::vector<std::uint8_t> PackRows(const Grid& grid);

// A 320x200 grid as the 16384 bytes of video memory, lines interleaved, the bytes that are not
// shown left 0.
std::vector<std::uint8_t> ScreenImage(const Grid& grid);

}  // namespace estirpe::mkdata
