/*
 * Paints on a frame of RGB pixels stored row after row. Draw and Text break their work into small
 * boxes and hand them to Fill, which does the clipping for all three, so pictures and labels may
 * overhang the edges.
 */
#include "Canvas.h"

#include <algorithm>

#include "platform/Font8x8.h"

namespace estirpe::preview {

Canvas::Canvas(int width, int height, std::uint32_t colour)
    : frame_{width, height,
             std::vector<std::uint32_t>(
                 static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour)} {}

void Canvas::Fill(int x, int y, int width, int height, std::uint32_t colour) {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width, frame_.width);
  const int bottom = std::min(y + height, frame_.height);
  // A box wholly left or right of the frame would give std::fill a reversed range; one wholly
  // above or below simply never enters the loop.
  if (left >= right) return;
  for (int row = top; row < bottom; ++row) {
    const auto start = static_cast<std::size_t>(row) * static_cast<std::size_t>(frame_.width);
    std::fill(frame_.pixels.begin() + static_cast<std::ptrdiff_t>(start + left),
              frame_.pixels.begin() + static_cast<std::ptrdiff_t>(start + right), colour);
  }
}

void Canvas::Draw(const Picture& picture, const Palette& palette, int x, int y) {
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      Fill(x + px * kScaleX, y + py * kScaleY, kScaleX, kScaleY, palette[picture.At(px, py)]);
    }
  }
}

int Canvas::Text(std::string_view text, int x, int y, std::uint32_t colour, int scale) {
  int left = x;
  for (const char c : text) {
    const auto rows = platform::Glyph(static_cast<std::uint8_t>(c));
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        // The top bit of a glyph row is its leftmost pixel, hence 7 - bit.
        if ((rows[static_cast<std::size_t>(row)] >> (7 - bit) & 1) != 0) {
          Fill(left + bit * scale, y + row * scale, scale, scale, colour);
        }
      }
    }
    left += 8 * scale;
  }
  // Counts full character cells, clipped or not: 5 characters at scale 2 give 80.
  return left - x;
}

}  // namespace estirpe::preview
