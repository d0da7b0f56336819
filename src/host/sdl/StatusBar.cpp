#include "host/sdl/StatusBar.h"

#include <algorithm>
#include <cstddef>

namespace estirpe::host::sdl {

namespace {

// Small windows keep the line at its own size; larger ones blow it up, so that it reads about
// as large beside a larger picture.
int StatusScale(int outputHeight) {
  if (outputHeight < 400) return 1;
  if (outputHeight <= 800) return 2;
  return 3;
}

}  // namespace

StatusLayout LayOutStatus(const Frame& line, int outputWidth, int outputHeight) {
  StatusLayout status;
  if (line.width <= 0 || line.height <= 0) {
    status.strip = Rect{0, outputHeight, outputWidth, 0};
    return status;
  }
  status.scale = StatusScale(outputHeight);
  const int pad = kStatusPadding * status.scale;
  // Never more than half the output: the picture keeps the most of it.
  const int height = std::min((line.height + 2 * kStatusPadding) * status.scale, outputHeight / 2);
  status.strip = Rect{0, outputHeight - height, outputWidth, height};
  // Left-aligned under the picture's left edge, so that the line's start stays put as its end
  // changes. The picture's 4:3 area depends on the output alone.
  const int left = LayOut(1, 1, outputWidth, status.strip.y).picture.x;
  status.line =
      Rect{left + pad, status.strip.y + pad, line.width * status.scale, line.height * status.scale};
  return status;
}

PixelTarget Above(const PixelTarget& target, const StatusLayout& status) {
  PixelTarget above = target;
  above.height = std::min(target.height, status.strip.y);
  return above;
}

void DrawStatus(const Frame& line, const StatusLayout& status, const PixelTarget& target) {
  const Rect& strip = status.strip;
  const Rect& to = status.line;
  const int right = std::min(to.x + to.w, strip.x + strip.w);
  const int bottom = std::min(to.y + to.h, strip.y + strip.h);
  for (int y = strip.y; y < strip.y + strip.h; ++y) {
    std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    std::fill(row + strip.x, row + strip.x + strip.w, 0u);
    if (y < to.y || y >= bottom) continue;
    const std::uint32_t* from = &line.pixels[static_cast<std::size_t>((y - to.y) / status.scale) *
                                             static_cast<std::size_t>(line.width)];
    for (int x = to.x; x < right; ++x) row[x] = from[(x - to.x) / status.scale];
  }
}

}  // namespace estirpe::host::sdl
