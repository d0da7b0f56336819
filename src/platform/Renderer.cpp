#include "platform/Renderer.h"

#include "platform/Font8x8.h"

namespace estirpe::platform {

std::array<int, 4> GraphicsPalette(std::uint8_t colorSelect) {
  const int bright = (colorSelect & 0x10) != 0 ? 8 : 0;
  const bool cyanMagentaWhite = (colorSelect & 0x20) != 0;
  const int first = cyanMagentaWhite ? 3 : 2;  // cyan, magenta, grey or green, red, brown
  return {colorSelect & 0x0F, first + bright, first + 2 + bright, first + 4 + bright};
}

namespace {

host::Frame RenderGraphics(const Video& video) {
  host::Frame frame{320, 200, std::vector<std::uint32_t>(std::size_t{320} * 200)};
  const auto palette = GraphicsPalette(video.ColorSelect());
  std::array<std::uint32_t, 4> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = kCgaColours[static_cast<std::size_t>(palette[i])];
  }
  const VideoMemory& memory = video.Memory();
  auto out = frame.pixels.begin();
  for (int y = 0; y < 200; ++y) {
    const int line = 0x2000 * (y % 2) + 80 * (y / 2);
    // A byte holds four pixels, the leftmost in its top bits.
    for (int column = 0; column < 80; ++column) {
      const std::uint8_t byte = memory[static_cast<std::uint16_t>(line + column)];
      *out++ = colours[byte >> 6];
      *out++ = colours[byte >> 4 & 3];
      *out++ = colours[byte >> 2 & 3];
      *out++ = colours[byte & 3];
    }
  }
  return frame;
}

host::Frame RenderText(const Video& video, bool blinkVisible) {
  const int columns = video.Columns();
  const auto width = static_cast<std::size_t>(columns) * 8;
  host::Frame frame{columns * 8, 200, std::vector<std::uint32_t>(width * 200)};
  for (int row = 1; row <= Video::kRows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const std::uint8_t attribute = video.AttributeAt(row, column);
      const auto glyph = Glyph(video.CharAt(row, column));
      const std::uint32_t background = kCgaColours[attribute >> 4 & 7];
      const bool hidden = (attribute & 0x80) != 0 && !blinkVisible;
      const std::uint32_t foreground = hidden ? background : kCgaColours[attribute & 15];
      for (int line = 0; line < 8; ++line) {
        std::uint32_t* out = &frame.pixels[static_cast<std::size_t>((row - 1) * 8 + line) * width +
                                           static_cast<std::size_t>(column - 1) * 8];
        for (int bit = 0; bit < 8; ++bit) {
          out[bit] = (glyph[line] >> (7 - bit) & 1) != 0 ? foreground : background;
        }
      }
    }
  }
  return frame;
}

}  // namespace

host::Frame Render(const Video& video, bool blinkVisible) {
  return video.IsText() ? RenderText(video, blinkVisible) : RenderGraphics(video);
}

}  // namespace estirpe::platform
