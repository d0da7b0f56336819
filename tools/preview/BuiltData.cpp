/*
 * Unpacks a built data file on an emulated machine and turns regions of the resulting bank into
 * pictures. LoadAndUnpack must fill the bank first; SpriteAt and ScreenAt then decode from it,
 * differing in how they find a line's bytes and sharing PixelOf for the two bits of a pixel.
 */
#include "BuiltData.h"

#include "graphics/BankMap.h"
#include "graphics/Desscr.h"
#include "graphics/LoadImageFile.h"
#include "host/Host.h"
#include "platform/Machine.h"

namespace estirpe::preview {

namespace {

// The loader runs on the emulated PC, which needs a host; loading files needs no time, keys,
// picture or sound from it.
class SilentHost : public host::Host {
 public:
  host::Cycles Wait(host::Cycles /*now*/, host::Cycles deadline) override { return deadline; }
  std::vector<host::Event> TakeEvents(host::Cycles /*now*/) override { return {}; }
  void Present(const host::Frame& /*frame*/) override {}
  void Sound(const host::SpeakerEntry& /*entry*/) override {}
};

std::uint8_t PixelOf(std::uint8_t byte, int x) {
  // For x = 5 the shift is 6 - 2 * 1 = 4, which takes bits 5 and 4, the second pixel of the byte.
  return static_cast<std::uint8_t>(byte >> (6 - 2 * (x % 4)) & 3);
}

}  // namespace

void LoadAndUnpack(const std::filesystem::path& dataDir, std::string_view dosName,
                   std::uint16_t destination, platform::Memory& bank) {
  // Declared before the machine that is given it, so it is destroyed after the machine.
  SilentHost host;
  platform::Machine machine(host, {dataDir, 1});
  graphics::LoadImageFile(machine, dosName, graphics::kPackedFileBuffer);
  graphics::DESSCR(machine.Bank(), graphics::kPackedFileBuffer, destination);
  const platform::Memory& unpacked = machine.Bank();
  // The counter is 32 bits wide because a 16-bit one would wrap to 0 and never reach 0x10000. The
  // whole 64 KB of the caller's bank is overwritten.
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    const auto offset = static_cast<std::uint16_t>(i);
    bank[offset] = unpacked[offset];
  }
}

Picture SpriteAt(const platform::Memory& bank, std::uint16_t offset, int lines, int words) {
  Picture picture{words * 8, lines, {}};
  picture.pixels.reserve(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(lines));
  for (int y = 0; y < lines; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto at = static_cast<std::uint16_t>(offset + y * words * 2 + x / 4);
      picture.pixels.push_back(PixelOf(bank[at], x));
    }
  }
  return picture;
}

Picture ScreenAt(const platform::Memory& bank, std::uint16_t offset) {
  constexpr int kWidth = 320;
  constexpr int kHeight = 200;
  Picture picture{kWidth, kHeight, {}};
  picture.pixels.reserve(std::size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    const int line = 0x2000 * (y % 2) + 80 * (y / 2);
    for (int x = 0; x < kWidth; ++x) {
      picture.pixels.push_back(PixelOf(bank[static_cast<std::uint16_t>(offset + line + x / 4)], x));
    }
  }
  return picture;
}

}  // namespace estirpe::preview
