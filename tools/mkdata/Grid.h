#pragma once
// A picture as a text grid: one line per pixel row, one character per pixel ('.' is value 0,
// '1' to '3' the three colours), with optional '#' comment lines at the top.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace estirpe::mkdata {

struct Grid {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row after row, values 0..3

  std::uint8_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Reads a grid that must be exactly `width` x `height`; throws AssetError naming the file and
// line of the first fault.
Grid ReadGrid(const std::filesystem::path& file, int width, int height);

}  // namespace estirpe::mkdata
