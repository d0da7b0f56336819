#include "host/sdl/ScreenLayout.h"

#include <algorithm>

namespace estirpe::host::sdl {

ScreenLayout LayOut(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
  ScreenLayout layout;
  const int w = std::max(outputWidth, 1);
  const int h = std::max(outputHeight, 1);
  // The widest 4:3 area that fits, centred; bars fill the rest.
  Rect& picture = layout.picture;
  if (static_cast<long long>(w) * 3 >= static_cast<long long>(h) * 4) {
    picture.h = h;
    picture.w = std::max(1, h * 4 / 3);
  } else {
    picture.w = w;
    picture.h = std::max(1, w * 3 / 4);
  }
  picture.x = (w - picture.w) / 2;
  picture.y = (h - picture.h) / 2;
  layout.scaleX = std::max(1, picture.w / std::max(frameWidth, 1));
  layout.scaleY = std::max(1, picture.h / std::max(frameHeight, 1));
  return layout;
}

int WindowScaleFor(int areaWidth, int areaHeight) {
  return std::max(1, std::min(areaWidth / 320, areaHeight / 240));
}

}  // namespace estirpe::host::sdl
