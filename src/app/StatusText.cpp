#include "app/StatusText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/Cp437.h"
#include "platform/Font8x8.h"

namespace estirpe::app {

namespace {

// What the code page or the font lacks, in characters they have: the ellipsis ("buscando…")
// as three dots, the arrows of the input display as ASCII's.
std::string WithStandIns(std::string_view utf8) {
  struct StandIn {
    std::string_view from;
    std::string_view to;
  };
  static constexpr std::array<StandIn, 5> kStandIns = {{{"\xE2\x80\xA6", "..."},
                                                        {"\xE2\x86\x90", "<"},
                                                        {"\xE2\x86\x91", "^"},
                                                        {"\xE2\x86\x92", ">"},
                                                        {"\xE2\x86\x93", "v"}}};
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto* found = std::find_if(kStandIns.begin(), kStandIns.end(), [&](const StandIn& s) {
      return utf8.substr(at, s.from.size()) == s.from;
    });
    if (found != kStandIns.end()) {
      out += found->to;
      at += found->from.size();
    } else {
      out.push_back(utf8[at++]);
    }
  }
  return out;
}

}  // namespace

host::Frame StatusText(const std::string& utf8) {
  const std::string text = platform::Utf8ToCp437(WithStandIns(utf8));
  constexpr int kCell = 8;
  host::Frame frame;
  frame.width = static_cast<int>(text.size()) * kCell;
  frame.height = kCell;
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * kCell, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto code = static_cast<std::uint8_t>(text[i]);
    if (!platform::HasGlyph(code)) code = '?';
    const std::array<std::uint8_t, 8> rows = platform::Glyph(code);
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        if ((rows[static_cast<std::size_t>(y)] & (0x80 >> x)) == 0) continue;
        frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                     i * kCell + static_cast<std::size_t>(x)] = kStatusColour;
      }
    }
  }
  return frame;
}

}  // namespace estirpe::app
