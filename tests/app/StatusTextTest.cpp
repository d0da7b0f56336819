#include "app/StatusText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/Font8x8.h"

namespace estirpe::app {
namespace {

// The text read back off the drawn line with the font, '#' for a cell that is no glyph; fails
// on any pixel that is neither black nor the line's colour.
std::string ReadBack(const host::Frame& line) {
  std::string text;
  for (int cell = 0; cell < line.width / 8; ++cell) {
    std::array<std::uint8_t, 8> rows{};
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const std::uint32_t pixel =
            line.pixels[std::size_t(y) * std::size_t(line.width) + std::size_t(cell * 8 + x)];
        EXPECT_TRUE(pixel == 0 || pixel == kStatusColour) << std::hex << pixel;
        if (pixel != 0) rows[std::size_t(y)] |= static_cast<std::uint8_t>(0x80 >> x);
      }
    }
    const std::optional<std::uint8_t> code = platform::MatchGlyph(rows);
    text.push_back(code ? static_cast<char>(*code) : '#');
  }
  return text;
}

TEST(StatusText, DrawsTheLineInThePcsFontAsCodePage437) {
  struct Case {
    const char* utf8;
    std::string shown;  // in code page 437
  };
  const Case cases[] = {
      {"x2", "x2"},
      {"REPETICIÓN  1:05", "REPETICION  1:05"},  // a capital the code page lacks: no accent
      {"x máx", "x m\xA0x"},                     // á is in it
      {"buscando…", "buscando..."},              // no ellipsis either
      {"teclas: ← ↑ → ↓", "teclas: < ^ > v"},    // the font draws no arrows
      {"\xE2\x82\xAC \xE2\x98\xBA", "? ?"},      // the euro is not there, ☺'s code is not drawn
      {"", ""},
  };
  for (const Case& c : cases) {
    const host::Frame line = StatusText(c.utf8);
    EXPECT_EQ(line.width, 8 * static_cast<int>(c.shown.size())) << c.utf8;
    EXPECT_EQ(line.height, 8) << c.utf8;
    ASSERT_EQ(line.pixels.size(), std::size_t(line.width) * 8) << c.utf8;
    EXPECT_EQ(ReadBack(line), c.shown) << c.utf8;
  }
}

}  // namespace
}  // namespace estirpe::app
