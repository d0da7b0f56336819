#include "graphics/Blitter.h"

#include "graphics/BankMap.h"

namespace estirpe::graphics {

namespace {

template <typename Combine>
void Blit(const platform::Memory& bank, platform::VideoMemory& video, std::int16_t row,
          std::int16_t xbyte, std::int16_t lines, std::int16_t words, std::int16_t src,
          Combine combine) {
  auto s = static_cast<std::uint16_t>(src);
  for (int k = 0; k < lines; ++k) {
    const auto entry = static_cast<std::uint16_t>(kLineOffsetTable + 2 * (row + k));
    const auto d = static_cast<std::uint16_t>(bank.Word(entry) + xbyte);
    for (int j = 0; j < 2 * words; ++j) {
      const auto at = static_cast<std::uint16_t>(d + j);
      video.Write(at, combine(video[at], bank[s++]));
    }
  }
}

}  // namespace

void WINXOR(const platform::Memory& bank, platform::VideoMemory& video, std::int16_t row,
            std::int16_t xbyte, std::int16_t lines, std::int16_t words, std::int16_t src) {
  Blit(bank, video, row, xbyte, lines, words, src, [](std::uint8_t screen, std::uint8_t image) {
    return static_cast<std::uint8_t>(screen ^ image);
  });
}

void WINPOKE(const platform::Memory& bank, platform::VideoMemory& video, std::int16_t row,
             std::int16_t xbyte, std::int16_t lines, std::int16_t words, std::int16_t src) {
  Blit(bank, video, row, xbyte, lines, words, src,
       [](std::uint8_t, std::uint8_t image) { return image; });
}

}  // namespace estirpe::graphics
