/*
 * Assembles the unpacked graphics bank in memory: the line-offset table goes in first, then the
 * sprites of kSprites are read as grids, packed to bytes and copied to their fixed offsets.
 */
#include "GraphicsBank.h"

#include <algorithm>
#include <string>

#include "Cga.h"
#include "Grid.h"

namespace estirpe::mkdata {

std::vector<std::uint8_t> BuildGraphicsBank(const std::filesystem::path& imagesDir) {
  static_assert(kLineTableSize == 2 * kScreenHeight);
  // Bytes 400 to 1535, between the table and the first sprite, keep this zero.
  std::vector<std::uint8_t> bank(kGraphicsSize, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint16_t offset = LineOffset(y);
    bank[2 * static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(offset);
    bank[2 * static_cast<std::size_t>(y) + 1] = static_cast<std::uint8_t>(offset >> 8);
  }
  for (const SpriteSlot& slot : kSprites) {
    const Grid grid =
        ReadGrid(imagesDir / (std::string(slot.name) + ".txt"), slot.Width(), slot.lines);
    const std::vector<std::uint8_t> bytes = PackRows(grid);
    std::copy(bytes.begin(), bytes.end(), bank.begin() + slot.offset);
  }
  return bank;
}

}  // namespace estirpe::mkdata
