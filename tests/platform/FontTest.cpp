#include <gtest/gtest.h>

#include <array>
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

constexpr std::array<std::uint8_t, 16> kSpanish = {0x80, 0x81, 0x82, 0x87, 0x90, 0x9A, 0xA0, 0xA1,
                                                   0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xAD};

std::vector<std::uint8_t> Covered() {
  std::vector<std::uint8_t> codes;
  for (int c = 0x20; c <= 0x7E; ++c) codes.push_back(static_cast<std::uint8_t>(c));
  codes.insert(codes.end(), kSpanish.begin(), kSpanish.end());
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

TEST(FontTest, GlyphsAreDistinctAndOnlyTheSpaceIsBlank) {
  std::vector<Rows> seen = {Glyph(0x00)};  // no glyph may pass for the box either
  for (const std::uint8_t code : Covered()) {
    SCOPED_TRACE(static_cast<int>(code));
    const Rows rows = Glyph(code);
    EXPECT_EQ(IsBlank(rows), code == 0x20);
    for (const Rows& other : seen) EXPECT_NE(rows, other);
    seen.push_back(rows);
  }
}

TEST(FontTest, MatchGlyphReadsBackEveryCharacterAndNothingElse) {
  for (const std::uint8_t code : Covered()) {
    SCOPED_TRACE(static_cast<int>(code));
    EXPECT_EQ(MatchGlyph(Glyph(code)), code);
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
    // Drawn or not: a character the font lacks is still itself, shown as the box.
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
      {"in the code page but not drawn", "ä░£", "\x84\xB0\x9C"},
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
  // The capitals it has keep their accent, drawn or not, and so does the no-break space of
  // its last code; lower case letters and capitals with no near letter stay stand-ins.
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
