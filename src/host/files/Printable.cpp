#include "host/files/Printable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace estirpe::host::files {

namespace {

// The length of the well-formed UTF-8 character that starts at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      result += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (const std::size_t length = byte >= 0x80 ? Utf8Length(text, at) : 0; length > 0) {
      // C1 control characters (U+0080..U+009F) are escaped like the C0 ones.
      if (!(byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)) {
        result.append(text.substr(at, length));
        at += length;
        continue;
      }
    }
    result += "\\x";
    result += kHex[byte >> 4];
    result += kHex[byte & 0xF];
    ++at;
  }
  return result;
}

std::string PrintableExcerpt(std::string_view text, std::size_t most) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < text.size() && count < most; ++count) {
    end += std::max<std::size_t>(Utf8Length(text, end), 1);
  }
  if (end == text.size()) return Printable(text);
  return Printable(text.substr(0, end)) + "...";
}

}  // namespace estirpe::host::files
