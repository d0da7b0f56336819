#pragma once
// The built data files read back the way the game reads them: through the file loader into
// the packed-file buffer of a graphics bank, then unpacked by DESSCR.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/Memory.h"

namespace estirpe::preview {

// A picture as pixel values 0..3, row after row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Loads `dosName` (such as ".\T3.CMP") from `dataDir` at the packed-file buffer and unpacks it
// to `destination`, as start-up and ShowScreenFile do. Throws platform::PlatformError when the
// file is missing or bad.
void LoadAndUnpack(const std::filesystem::path& dataDir, std::string_view dosName,
                   std::uint16_t destination, platform::Memory& bank);

// The sprite of `lines` x `words` at bank offset `offset` (four pixels a byte, leftmost in the
// top bits).
Picture SpriteAt(const platform::Memory& bank, std::uint16_t offset, int lines, int words);

// The 320x200 screen whose video-memory image (interleaved lines) starts at `offset`.
Picture ScreenAt(const platform::Memory& bank, std::uint16_t offset);

}  // namespace estirpe::preview
