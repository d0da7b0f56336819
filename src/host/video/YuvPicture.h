#pragma once
// A frame of the PC blown up to the video's size, nearest neighbour, in the Y'CbCr 4:2:0 form
// that the encoders take (BT.601, limited range). The colours are the CGA's flat ones, so each
// is converted once per pixel of the frame, not once per pixel of the video.

#include <cstdint>
#include <vector>

#include "host/Host.h"
#include "host/video/VideoShape.h"

namespace estirpe::host::video {

struct YuvPicture {
  int width = 0;  // even
  int height = 0;
  std::vector<std::uint8_t> y;  // width x height
  std::vector<std::uint8_t> u;  // (width / 2) x (height / 2)
  std::vector<std::uint8_t> v;
};

struct Yuv {
  std::uint8_t y = 0;
  std::uint8_t u = 0;
  std::uint8_t v = 0;
};
Yuv YuvOf(std::uint32_t rgb);

// Scales `frame` (any width, 200 rows) to the picture's size: whole multiples for a 320-wide
// frame; a wider frame (80 columns of text) gets the columns of its nearest pixel.
void ScaleInto(const Frame& frame, const VideoShape& shape, YuvPicture& out);

}  // namespace estirpe::host::video
