#include "IconArt.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace estirpe::icon {

namespace {

// The box around the drawn pixels; empty (width 0) when nothing is drawn.
struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

Box DrawnBox(const mkdata::Grid& picture) {
  int left = picture.width;
  int right = -1;
  int top = picture.height;
  int bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Where the box lands, enlarged `factor` times, in the middle of a `size` square.
struct Placement {
  int factor;
  int x0;
  int y0;
};

Placement Centred(const Box& box, int size, int factor) {
  return {factor, (size - box.width * factor) / 2, (size - box.height * factor) / 2};
}

void Paint(const mkdata::Grid& picture, const Box& box, const Placement& at, Icon& icon) {
  for (int y = 0; y < box.height * at.factor; ++y) {
    for (int x = 0; x < box.width * at.factor; ++x) {
      const std::uint8_t value = picture.At(box.left + x / at.factor, box.top + y / at.factor);
      if (value == 0) continue;
      icon.argb[static_cast<std::size_t>(at.y0 + y) * static_cast<std::size_t>(icon.size) +
                static_cast<std::size_t>(at.x0 + x)] = 0xFF000000 | kColours[value];
    }
  }
}

// Whether every drawn pixel's square, placed so, lies wholly inside the circle about the
// middle of the `size` square whose diameter is 80% of the side. Doubled coordinates keep it
// in whole numbers: a corner is inside when its doubled distance is at most 0.8 * size.
bool InsideSafeCircle(const mkdata::Grid& picture, const Box& box, const Placement& at, int size) {
  const long long centre = size;  // doubled
  for (int y = 0; y < box.height; ++y) {
    for (int x = 0; x < box.width; ++x) {
      if (picture.At(box.left + x, box.top + y) == 0) continue;
      const long long x1 = 2LL * (at.x0 + x * at.factor);
      const long long y1 = 2LL * (at.y0 + y * at.factor);
      const long long side = 2LL * at.factor;
      const long long dx = std::max(std::llabs(x1 - centre), std::llabs(x1 + side - centre));
      const long long dy = std::max(std::llabs(y1 - centre), std::llabs(y1 + side - centre));
      if (25 * (dx * dx + dy * dy) > 16LL * size * size) return false;
    }
  }
  return true;
}

}  // namespace

Icon MakeIcon(const mkdata::Grid& picture, int size) {
  const Box box = DrawnBox(picture);
  if (box.width == 0 || box.width > size || box.height > size) {
    throw std::invalid_argument("the picture does not fit an icon of " + std::to_string(size));
  }
  Icon icon{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, 0)};
  Paint(picture, box, Centred(box, size, size / std::max(box.width, box.height)), icon);
  return icon;
}

Icon MakeMaskableIcon(const mkdata::Grid& picture, int size) {
  const Box box = DrawnBox(picture);
  const int largest = box.width == 0 ? 0 : size / std::max(box.width, box.height);
  for (int factor = largest; factor >= 1; --factor) {
    const Placement at = Centred(box, size, factor);
    if (!InsideSafeCircle(picture, box, at, size)) continue;
    Icon icon{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size,
                                               0xFF000000 | kColours[0])};
    Paint(picture, box, at, icon);
    return icon;
  }
  throw std::invalid_argument("the picture does not fit the safe circle of an icon of " +
                              std::to_string(size));
}

}  // namespace estirpe::icon
