// Outside text in messages: what is printable stays, everything else is shown as \xNN.

#include "host/files/Printable.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace estirpe::host::files {
namespace {

TEST(Printable, EscapesControlsAndBytesThatAreNotUtf8) {
  struct Case {
    std::string text;
    const char* shown;
  };
  const Case cases[] = {
      {"shot a.png", "shot a.png"},
      {".\\T3.CMP", ".\\T3.CMP"},
      {"Ñu ¿€ 🦴", "Ñu ¿€ 🦴"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\n\x1B[2J\x7F", "\\x09\\x0D\\x0A\\x1B[2J\\x7F"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xC0\x80", "\\xC0\\x80"},                    // an overlong NUL
      {"\xC2\x85", "\\xC2\\x85"},                    // a C1 control character
      {"\xE2\x82", "\\xE2\\x82"},                    // cut short
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
}

std::string Repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

TEST(PrintableExcerpt, KeepsFortyCharactersWholeAndMarksTheCut) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::string forty(40, 'a');
  const Case cases[] = {
      {"otra.rec", "otra.rec"},
      {forty, forty},
      {forty + "b", forty + "..."},
      {std::string(100'000, 'x'), std::string(40, 'x') + "..."},
      // Characters, not bytes: forty Ñ are eighty bytes, all of them kept.
      {Repeated("\xC3\x91", 41), Repeated("\xC3\x91", 40) + "..."},
      // A byte that is no character counts as one, escaped.
      {std::string(39, 'a') + std::string("\0../data/T1.CMP", 15),
       std::string(39, 'a') + "\\x00..."},
      {"../data/T1.CMP", "../data/T1.CMP"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableExcerpt(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace estirpe::host::files
