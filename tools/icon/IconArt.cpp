#include "IconArt.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace estirpe::icon {

Icon MakeIcon(const mkdata::Grid& picture, int size) {
  // The box around the drawn pixels.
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
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  if (right < 0 || width > size || height > size) {
    throw std::invalid_argument("the picture does not fit an icon of " + std::to_string(size));
  }
  const int factor = size / std::max(width, height);
  const int x0 = (size - width * factor) / 2;
  const int y0 = (size - height * factor) / 2;

  Icon icon{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, 0)};
  for (int y = 0; y < height * factor; ++y) {
    for (int x = 0; x < width * factor; ++x) {
      const std::uint8_t value = picture.At(left + x / factor, top + y / factor);
      if (value == 0) continue;
      icon.argb[static_cast<std::size_t>(y0 + y) * size + static_cast<std::size_t>(x0 + x)] =
          0xFF000000 | kColours[value];
    }
  }
  return icon;
}

}  // namespace estirpe::icon
