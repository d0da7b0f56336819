#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp437.h"
#include "platform/Font8x8.h"

namespace estirpe::platform {
namespace {

using Rows = std::array<std::uint8_t, 8>;

constexpr std::uint8_t kNoBreakSpace = 0xFF;

// Every code but the control codes (below 0x20, and 0x7F) has a drawing.
std::vector<std::uint8_t> Covered() {
  std::vector<std::uint8_t> codes;
  for (int c = 0x20; c <= 0xFF; ++c) {
    if (c != 0x7F) codes.push_back(static_cast<std::uint8_t>(c));
  }
  return codes;
}

bool IsBlank(const Rows& rows) {
  for (const std::uint8_t row : rows) {
    if (row != 0) return false;
  }
  return true;
}

TEST(FontTest, DrawsExactlyTheCoveredSetAndShowsTheBoxForTheRest) {
  const std::vector<std::uint8_t> covered = Covered();
  const std::set<std::uint8_t> drawn(covered.begin(), covered.end());
  const Rows box = Glyph(0x00);
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    SCOPED_TRACE(c);
    EXPECT_EQ(HasGlyph(code), drawn.count(code) == 1);
    if (!drawn.count(code)) {
      EXPECT_EQ(Glyph(code), box);
    }
  }
  EXPECT_FALSE(IsBlank(box));
}

TEST(FontTest, GlyphsAreDistinctAndOnlyTheSpacesAreBlank) {
  std::vector<Rows> seen = {Glyph(0x00)};  // no glyph may pass for the box either
  for (const std::uint8_t code : Covered()) {
    SCOPED_TRACE(static_cast<int>(code));
    const Rows rows = Glyph(code);
    EXPECT_EQ(IsBlank(rows), code == 0x20 || code == kNoBreakSpace);
    if (code == kNoBreakSpace) continue;
    for (const Rows& other : seen) EXPECT_NE(rows, other);
    seen.push_back(rows);
  }
}

// Each line piece, by the arms it sends to the top, bottom, left and right edges: 0 none,
// 1 a single line, 2 a double one. An arm must meet its neighbour's exactly.
TEST(FontTest, LinePiecesReachTheEdgesWhereTheirNeighboursJoin) {
  struct Case {
    std::uint8_t code;
    const char* arms;  // up, down, left, right
  };
  const Case cases[] = {
      {0xB3, "1100"}, {0xB4, "1110"}, {0xB5, "1120"}, {0xB6, "2210"}, {0xB7, "0210"},
      {0xB8, "0120"}, {0xB9, "2220"}, {0xBA, "2200"}, {0xBB, "0220"}, {0xBC, "2020"},
      {0xBD, "2010"}, {0xBE, "1020"}, {0xBF, "0110"}, {0xC0, "1001"}, {0xC1, "1011"},
      {0xC2, "0111"}, {0xC3, "1101"}, {0xC4, "0011"}, {0xC5, "1111"}, {0xC6, "1102"},
      {0xC7, "2201"}, {0xC8, "2002"}, {0xC9, "0202"}, {0xCA, "2022"}, {0xCB, "0222"},
      {0xCC, "2202"}, {0xCD, "0022"}, {0xCE, "2222"}, {0xCF, "1022"}, {0xD0, "2011"},
      {0xD1, "0122"}, {0xD2, "0211"}, {0xD3, "2001"}, {0xD4, "1002"}, {0xD5, "0102"},
      {0xD6, "0201"}, {0xD7, "2211"}, {0xD8, "1122"}, {0xD9, "1010"}, {0xDA, "0101"},
  };
  // The cells an arm lights on the edge it crosses, counted from the top or the left.
  static constexpr std::array<std::uint8_t, 3> kEdge = {0x00, 0x18, 0x24};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const Rows rows = Glyph(c.code);
    std::uint8_t left = 0;
    std::uint8_t right = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
      left = static_cast<std::uint8_t>(left | (rows[y] >> 7 & 1) << (7 - y));
      right = static_cast<std::uint8_t>(right | (rows[y] & 1) << (7 - y));
    }
    const auto arm = [&c](int i) { return kEdge[static_cast<std::size_t>(c.arms[i] - '0')]; };
    EXPECT_EQ(rows[0], arm(0));
    EXPECT_EQ(rows[7], arm(1));
    EXPECT_EQ(left, arm(2));
    EXPECT_EQ(right, arm(3));
  }
}

TEST(FontTest, ShadesDarkenTowardsTheFullBlockAndHalfBlocksFillTheirHalf) {
  const auto lit = [](std::uint8_t code) {
    int count = 0;
    for (const std::uint8_t row : Glyph(code)) count += std::popcount(row);
    return count;
  };
  EXPECT_LT(0, lit(0xB0));
  EXPECT_LT(lit(0xB0), lit(0xB1));
  EXPECT_LT(lit(0xB1), lit(0xB2));
  EXPECT_LT(lit(0xB2), lit(0xDB));
  EXPECT_EQ(Glyph(0xDB), (Rows{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Glyph(0xDC), (Rows{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Glyph(0xDF), (Rows{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(Glyph(0xDD), (Rows{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}));
  EXPECT_EQ(Glyph(0xDE), (Rows{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));
}

TEST(FontTest, MatchGlyphReadsBackEveryCharacterAndNothingElse) {
  for (const std::uint8_t code : Covered()) {
    SCOPED_TRACE(static_cast<int>(code));
    // The no-break space looks like the space, so that is what it reads back as; the blocks
    // read as no character, or every solid patch of a picture would pass for text.
    std::optional<std::uint8_t> expected = code == kNoBreakSpace ? 0x20 : code;
    if (code >= 0xDB && code <= 0xDF) expected = std::nullopt;
    EXPECT_EQ(MatchGlyph(Glyph(code)), expected);
    // Reading is exact: one pixel off is not the same character.
    Rows smudged = Glyph(code);
    smudged[3] ^= 0x10;
    EXPECT_NE(MatchGlyph(smudged), code);
  }
  EXPECT_EQ(MatchGlyph(Rows{}), 0x20);
  EXPECT_EQ(MatchGlyph(Glyph(0x00)), std::nullopt);
  std::mt19937 random(437);
  for (int i = 0; i < 1000; ++i) {
    Rows noise;
    for (std::uint8_t& row : noise) row = static_cast<std::uint8_t>(random());
    EXPECT_EQ(MatchGlyph(noise), std::nullopt);
  }
}

TEST(Cp437Test, SpanishCharactersRoundTrip) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
    const char* utf8;
  };
  const Case cases[] = {
      {0x80, U'Ç', "Ç"}, {0x81, U'ü', "ü"}, {0x82, U'é', "é"}, {0x87, U'ç', "ç"},
      {0x90, U'É', "É"}, {0x9A, U'Ü', "Ü"}, {0xA0, U'á', "á"}, {0xA1, U'í', "í"},
      {0xA2, U'ó', "ó"}, {0xA3, U'ú', "ú"}, {0xA4, U'ñ', "ñ"}, {0xA5, U'Ñ', "Ñ"},
      {0xA6, U'ª', "ª"}, {0xA7, U'º', "º"}, {0xA8, U'¿', "¿"}, {0xAD, U'¡', "¡"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8);
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.code);
    EXPECT_EQ(Utf8ToCp437(c.utf8), std::string(1, static_cast<char>(c.code)));
  }
  const std::string line = "¡Año 1º! ¿Qué pingüino? ÑANDÚ";
  const std::string bytes =
      "\xAD"
      "A\xA4o 1\xA7! \xA8Qu\x82 ping\x81ino? \xA5"
      "ANDU";
  EXPECT_EQ(Utf8ToCp437(line), bytes);
  EXPECT_EQ(Cp437ToUtf8(bytes), "¡Año 1º! ¿Qué pingüino? ÑANDU");
}

TEST(Cp437Test, EveryCharacterOfTheCodePageComesBackFromUtf8) {
  std::set<std::string> seen;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    SCOPED_TRACE(c);
    const std::string utf8 = Cp437ToUtf8(code);
    EXPECT_TRUE(seen.insert(utf8).second) << "two codes give the same character";
    // Drawn or not: a control code the font lacks is still itself, shown as the box.
    EXPECT_EQ(Utf8ToCp437(utf8), std::string(1, static_cast<char>(code)));
  }
  for (const char32_t refused : {U'\n', U'\x7F', U'€', U'ã', U'Œ', char32_t{0x110000}}) {
    EXPECT_EQ(UnicodeToCp437(refused), std::nullopt) << static_cast<std::uint32_t>(refused);
  }
}

TEST(Cp437Test, CodesShowAsTheirScreenSymbols) {
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\x01\x7F\xB0\xDB\xE1\xFF", 6)), "☺⌂░█ß\xC2\xA0");
  EXPECT_EQ(Cp437ToUtf8(std::uint8_t{0}), std::string(1, '\0'));
  EXPECT_EQ(Cp437ToUtf8(std::string_view()), "");
}

TEST(Cp437Test, Utf8ToCp437StandsInForWhatItCannotShow) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"euro sign", "5€", "5?"},
      {"emoji", "a😀b", "a?b"},
      {"in the code page beyond ascii", "ä░£", "\x84\xB0\x9C"},
      {"control character", "a\nb", "a?b"},
      {"stray continuation",
       "\x80"
       "a",
       "?a"},
      {"cut short at the end", "a\xC3", "a?"},
      {"cut short before ascii",
       "\xE2\x82"
       "a",
       "??a"},
      {"overlong", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"invalid byte", "\xFF\xFE", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437);
  }
  EXPECT_EQ(Utf8ToCp437("año 2€", '*'), "a\xA4o 2*");
}

TEST(Cp437Test, CapitalsTheCodePageLacksLoseTheirAccent) {
  EXPECT_EQ(Utf8ToCp437("ÁÀÂÃ ÍÌÎ ÓÒÔÕ ÚÙÛ ÈÊ"), "AAAA III OOOO UUU EE");
  // The capitals it has keep their accent, and so does the no-break space of its last code;
  // lower case letters and capitals with no near letter stay stand-ins.
  EXPECT_EQ(Utf8ToCp437("ÉÑÜÇÖÄÅ"), "\x90\xA5\x9A\x80\x99\x8E\x8F");
  EXPECT_EQ(Utf8ToCp437("JOSÉ\u00A0ÁNGEL"),
            "JOS\x90\xFF"
            "ANGEL");
  EXPECT_EQ(Utf8ToCp437("ãõŒ", '*'), "***");
}

TEST(Cp437Test, Utf8ToCp437SurvivesRandomBytes) {
  std::mt19937 random(1984);
  for (int i = 0; i < 2000; ++i) {
    std::string junk(random() % 16, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    const std::string out = Utf8ToCp437(junk, '#');
    EXPECT_LE(out.size(), junk.size());
    // What came out is code page 437 through and through: written back, it reads the same.
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(out), '#'), out);
  }
}

}  // namespace
}  // namespace estirpe::platform
