/*
 * Turns a frame of RGB pixels into planar 4:2:0 YUV at the size of the video. ScaleInto converts
 * the source pixels first, then fills the planes through two maps from output columns and rows to
 * source ones. Rows that would come out the same are copied from the one above.
 */
#include "host/video/YuvPicture.h"

#include <algorithm>
#include <cstring>

namespace estirpe::host::video {

namespace {

std::uint8_t Clamp(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The source pixel that each output column or row shows.
std::vector<int> Nearest(int source, int output) {
  std::vector<int> map(static_cast<std::size_t>(output));
  for (int i = 0; i < output; ++i) {
    // Multiplied before dividing, in 64 bits so it cannot overflow. From 320 to 960, columns 0 to
    // 2 show pixel 0 and column 959 shows 319.
    map[static_cast<std::size_t>(i)] =
        static_cast<int>(static_cast<long long>(i) * source / output);
  }
  return map;
}

}  // namespace

// The top byte is ignored. White gives 235, 128, 128 and black 16, 128, 128.
Yuv YuvOf(std::uint32_t rgb) {
  const int r = static_cast<int>((rgb >> 16) & 0xFF);
  const int g = static_cast<int>((rgb >> 8) & 0xFF);
  const int b = static_cast<int>(rgb & 0xFF);
  // BT.601 in 8 bits, studio range, rounded.
  return {Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
          Clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
          Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

void ScaleInto(const Frame& frame, const VideoShape& shape, YuvPicture& out) {
  const int w = shape.width;
  const int h = shape.height;
  out.width = w;
  out.height = h;
  // Resizing keeps the memory when the size is unchanged, so one YuvPicture can serve many frames.
  out.y.resize(static_cast<std::size_t>(w) * h);
  out.u.resize(static_cast<std::size_t>(w / 2) * (h / 2));
  out.v.resize(out.u.size());
  // At least 1, so that the check below also rules out an empty pixel list before pixels[0] is
  // read.
  const int fw = std::max(frame.width, 1);
  const int fh = std::max(frame.height, 1);
  if (frame.pixels.size() < static_cast<std::size_t>(fw) * fh) return;

  // The colours of the frame once, then only copies.
  std::vector<Yuv> source(static_cast<std::size_t>(fw) * fh);
  // Differs from the first pixel by construction, so that one is converted; later runs of one
  // colour reuse the result.
  std::uint32_t lastRgb = ~frame.pixels[0];
  Yuv last{};
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (frame.pixels[i] != lastRgb) {
      lastRgb = frame.pixels[i];
      last = YuvOf(lastRgb);
    }
    source[i] = last;
  }
  const std::vector<int> columns = Nearest(fw, w);
  const std::vector<int> rows = Nearest(fh, h);

  // Luma: each source row once, then copied down the rows that show it.
  for (int row = 0; row < h; ++row) {
    std::uint8_t* line = out.y.data() + static_cast<std::size_t>(row) * w;
    // The row above is already filled, so it can serve as the source.
    if (row > 0 && rows[static_cast<std::size_t>(row)] == rows[static_cast<std::size_t>(row) - 1]) {
      std::memcpy(line, line - w, static_cast<std::size_t>(w));
      continue;
    }
    const Yuv* from =
        source.data() + static_cast<std::size_t>(rows[static_cast<std::size_t>(row)]) * fw;
    for (int x = 0; x < w; ++x) line[x] = from[columns[static_cast<std::size_t>(x)]].y;
  }
  // Chroma: each sample the mean of the 2x2 output pixels it covers.
  const int cw = w / 2;
  for (int row = 0; row < h / 2; ++row) {
    std::uint8_t* uLine = out.u.data() + static_cast<std::size_t>(row) * cw;
    std::uint8_t* vLine = out.v.data() + static_cast<std::size_t>(row) * cw;
    const int top = rows[static_cast<std::size_t>(row) * 2];
    const int bottom = rows[static_cast<std::size_t>(row) * 2 + 1];
    // The same two source rows as the chroma row above, so the same result.
    if (row > 0 && top == rows[static_cast<std::size_t>(row) * 2 - 2] &&
        bottom == rows[static_cast<std::size_t>(row) * 2 - 1]) {
      std::memcpy(uLine, uLine - cw, static_cast<std::size_t>(cw));
      std::memcpy(vLine, vLine - cw, static_cast<std::size_t>(cw));
      continue;
    }
    const Yuv* a = source.data() + static_cast<std::size_t>(top) * fw;
    const Yuv* b = source.data() + static_cast<std::size_t>(bottom) * fw;
    for (int x = 0; x < cw; ++x) {
      // The two columns may show different pixels: at scale 3, x = 1 covers output columns 2 and
      // 3, which show pixels 0 and 1.
      const int left = columns[static_cast<std::size_t>(x) * 2];
      const int right = columns[static_cast<std::size_t>(x) * 2 + 1];
      // The 2 rounds the division by four to nearest; the sum is an int, so four bytes cannot
      // overflow it.
      uLine[x] =
          static_cast<std::uint8_t>((a[left].u + a[right].u + b[left].u + b[right].u + 2) / 4);
      vLine[x] =
          static_cast<std::uint8_t>((a[left].v + a[right].v + b[left].v + b[right].v + 2) / 4);
    }
  }
}

}  // namespace estirpe::host::video
