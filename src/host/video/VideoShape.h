#pragma once
// The size of a video's picture: the PC's frame blown up by whole numbers, nearest neighbour,
// so that every pixel stays sharp and every row as tall as the next, with the 4:3 shape of the
// CGA monitor (each of its 320x200 pixels 1.2 times as tall as wide). Scale N makes each pixel
// N wide and 1.2 N tall, rounded; where 1.2 N is not whole, the file's pixel aspect says the
// rest, so players still show 4:3. At 3 (the default, the smallest at least 960x720) it is
// 960x800; at 5 it is exact: 1600x1200, square pixels.

namespace estirpe::host::video {

struct VideoShape {
  int scaleX = 1;  // output pixels per pixel of a 320-wide frame
  int scaleY = 1;
  int width = 320;
  int height = 200;
  int aspectNum = 1;  // the shape of one output pixel, width over height
  int aspectDen = 1;
};

inline constexpr int kDefaultVideoScale = 3;
inline constexpr int kMostVideoScale = 10;

// Scale from 1 to kMostVideoScale.
VideoShape ShapeFor(int scale);

}  // namespace estirpe::host::video
