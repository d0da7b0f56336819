#pragma once
// An RGB picture to compose the preview on: filled boxes, enlarged CGA pictures and labels in
// the PC's 8x8 font.

#include <array>
#include <cstdint>
#include <string_view>

#include "BuiltData.h"
#include "host/Host.h"

namespace estirpe::preview {

// The colours (0xRRGGBB) that pixel values 0..3 show.
using Palette = std::array<std::uint32_t, 4>;

// How much a CGA pixel is enlarged: 5 x 6 keeps the monitor's 1.2 to 1 pixel shape.
inline constexpr int kScaleX = 5;
inline constexpr int kScaleY = 6;

class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t colour);

  void Fill(int x, int y, int width, int height, std::uint32_t colour);
  // Each pixel of `picture` becomes a kScaleX x kScaleY block, top left at (x, y).
  void Draw(const Picture& picture, const Palette& palette, int x, int y);
  // Text in the 8x8 font, each font pixel `scale` x `scale`; returns the width drawn.
  int Text(std::string_view text, int x, int y, std::uint32_t colour, int scale = 2);

  const host::Frame& Frame() const { return frame_; }

 private:
  host::Frame frame_;
};

}  // namespace estirpe::preview
