#include "platform/ScreenText.h"

#include <array>

#include "platform/Cp437.h"
#include "platform/Font8x8.h"

namespace estirpe::platform {

namespace {

std::string GraphicsCell(const Video& video, int row, int column) {
  std::array<std::uint8_t, 8> rows{};
  int colour = 0;
  for (int line = 0; line < 8; ++line) {
    const int y = (row - 1) * 8 + line;
    for (int x = 0; x < 8; ++x) {
      const int pixelX = (column - 1) * 8 + x;
      const auto offset = static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2) + pixelX / 4);
      const int value = video.Memory()[offset] >> (6 - 2 * (pixelX % 4)) & 3;
      if (value == 0) continue;
      if (colour != 0 && value != colour) return "#";
      colour = value;
      rows[static_cast<std::size_t>(line)] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  if (colour == 0) return " ";
  const auto character = MatchGlyph(rows);
  return character ? Cp437ToUtf8(*character) : "#";
}

}  // namespace

std::string ScreenText(const Video& video) {
  std::string text;
  for (int row = 1; row <= Video::kRows; ++row) {
    for (int column = 1; column <= video.Columns(); ++column) {
      text += video.IsText() ? Cp437ToUtf8(video.CharAt(row, column))
                             : GraphicsCell(video, row, column);
    }
    text += '\n';
  }
  return text;
}

}  // namespace estirpe::platform
