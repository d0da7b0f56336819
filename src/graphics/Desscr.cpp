#include "graphics/Desscr.h"

#include "graphics/BankMap.h"

namespace estirpe::graphics {

void DESSCR(platform::Memory& bank, std::uint16_t source, std::uint16_t destination) {
  std::uint16_t in = source;
  std::uint16_t out = destination;
  int written = 0;
  while (written < kUnpackedPictureSize) {
    const std::uint8_t control = bank[in++];
    const int count = control & 0x7F;
    if (count == 0) return;
    if ((control & 0x80) != 0) {
      const std::uint8_t value = bank[in++];
      for (int i = 0; i < count; ++i) bank[out++] = value;
    } else {
      for (int i = 0; i < count; ++i) bank[out++] = bank[in++];
    }
    written += count;
  }
}

}  // namespace estirpe::graphics
