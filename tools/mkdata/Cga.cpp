#include "Cga.h"

#include <stdexcept>

namespace estirpe::mkdata {

namespace {

std::uint8_t PackFour(const Grid& grid, int x, int y) {
  return static_cast<std::uint8_t>(grid.At(x, y) << 6 | grid.At(x + 1, y) << 4 |
                                   grid.At(x + 2, y) << 2 | grid.At(x + 3, y));
}

}  // namespace

std::vector<std::uint8_t> PackRows(const Grid& grid) {
  if (grid.width % 4 != 0) throw std::invalid_argument("PackRows: width is not a multiple of 4");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(grid.width / 4 * grid.height));
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; x += 4) bytes.push_back(PackFour(grid, x, y));
  }
  return bytes;
}

std::vector<std::uint8_t> ScreenImage(const Grid& grid) {
  if (grid.width != kScreenWidth || grid.height != kScreenHeight) {
    throw std::invalid_argument("ScreenImage: not a 320x200 grid");
  }
  std::vector<std::uint8_t> video(kVideoSize, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; x += 4) video[LineOffset(y) + x / 4] = PackFour(grid, x, y);
  }
  return video;
}

}  // namespace estirpe::mkdata
