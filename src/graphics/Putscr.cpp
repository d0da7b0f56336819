#include "graphics/Putscr.h"

#include "graphics/BankMap.h"

namespace estirpe::graphics {

void PUTSCR(const platform::Memory& bank, platform::VideoMemory& video, std::uint16_t source) {
  bool previousWasZero = false;
  for (int i = 0; i < kUnpackedPictureSize; ++i) {
    const std::uint8_t value = bank[static_cast<std::uint16_t>(source + i)];
    if (value == 0) {
      previousWasZero = true;
      continue;
    }
    const auto at = static_cast<std::uint16_t>(i);
    video.Write(at, value);
    if (i + 1 < kUnpackedPictureSize) video.Write(static_cast<std::uint16_t>(at + 1), 0);
    if (previousWasZero) video.Write(static_cast<std::uint16_t>(at - 1), 0);
    previousWasZero = false;
  }
}

}  // namespace estirpe::graphics
