#include "host/video/VideoShape.h"

#include <numeric>
#include <stdexcept>

namespace estirpe::host::video {

VideoShape ShapeFor(int scale) {
  if (scale < 1 || scale > kMostVideoScale) throw std::invalid_argument("video scale");
  VideoShape shape;
  shape.scaleX = scale;
  shape.scaleY = (scale * 6 + 2) / 5;  // 1.2 times as tall, to the nearest whole number
  shape.width = 320 * shape.scaleX;
  shape.height = 200 * shape.scaleY;
  // Shown at 4:3: width * num / den = height * 4 / 3.
  int num = shape.height * 4;
  int den = shape.width * 3;
  const int common = std::gcd(num, den);
  shape.aspectNum = num / common;
  shape.aspectDen = den / common;
  return shape;
}

}  // namespace estirpe::host::video
