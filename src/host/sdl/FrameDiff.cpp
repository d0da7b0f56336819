#include "host/sdl/FrameDiff.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace estirpe::host::sdl {

namespace {

// The frames are compared in tiles of this many pixels: small enough for a sprite's
// rectangle to stay close around it, large enough to keep the rectangles few.
constexpr int kTileWidth = 16;
constexpr int kTileHeight = 8;

bool TileDiffers(const Frame& before, const Frame& after, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(after.width) +
                           static_cast<std::size_t>(x);
    if (std::memcmp(&before.pixels[at], &after.pixels[at],
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t)) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<Rect> ChangedAreas(const Frame& before, const Frame& after) {
  if (before.width != after.width || before.height != after.height ||
      before.pixels.size() != after.pixels.size()) {
    return {Rect{0, 0, after.width, after.height}};
  }
  // Runs of changed tiles along each band of tiles; a run that has the same ends as one in the
  // band above grows that one's rectangle downwards instead of starting another.
  std::vector<Rect> areas;
  std::vector<std::size_t> open;  // the rectangles that reach the band above
  std::vector<std::size_t> next;
  for (int y = 0; y < after.height; y += kTileHeight) {
    const int h = std::min(kTileHeight, after.height - y);
    next.clear();
    int runStart = -1;
    const int tiles = (after.width + kTileWidth - 1) / kTileWidth;
    for (int tile = 0; tile <= tiles; ++tile) {
      const int x = tile * kTileWidth;
      const bool changed = tile < tiles && TileDiffers(before, after, x, y,
                                                       std::min(kTileWidth, after.width - x), h);
      if (changed && runStart < 0) runStart = x;
      if (changed || runStart < 0) continue;
      const Rect run{runStart, y, std::min(x, after.width) - runStart, h};
      runStart = -1;
      const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
        return areas[i].x == run.x && areas[i].w == run.w;
      });
      if (above != open.end()) {
        areas[*above].h += h;
        next.push_back(*above);
      } else {
        next.push_back(areas.size());
        areas.push_back(run);
      }
    }
    open.swap(next);
  }
  return areas;
}

}  // namespace estirpe::host::sdl
