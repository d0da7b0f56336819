#pragma once
// The unpacked graphics file: the line-offset table at bank offset 0, then the game's sprites
// back to back from offset 1536, each from its own grid file in the images folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace estirpe::mkdata {

struct SpriteSlot {
  std::string_view name;  // the grid file is <name>.txt
  std::uint16_t offset;   // bank offset of its first byte
  int lines;
  int words;  // 16-bit words a line: 8 pixels each

  constexpr int Width() const { return words * 8; }
  constexpr std::uint16_t End() const {
    return static_cast<std::uint16_t>(offset + 2 * lines * words);
  }
};

inline constexpr std::uint16_t kLineTableSize = 400;
inline constexpr std::uint16_t kSpritesStart = 1536;
inline constexpr std::uint16_t kGraphicsSize = 8988;

inline constexpr std::array<SpriteSlot, 20> kSprites{{
    {"player_right_0", 1536, 43, 5},
    {"player_right_1", 1966, 43, 5},
    {"player_right_2", 2396, 43, 5},
    {"player_right_3", 2826, 43, 7},
    {"player_left_0", 3428, 43, 5},
    {"player_left_1", 3858, 43, 5},
    {"player_left_2", 4288, 43, 5},
    {"player_left_3", 4718, 43, 7},
    {"woman_right_0", 5320, 41, 3},
    {"woman_right_1", 5566, 41, 3},
    {"woman_left_0", 5812, 41, 3},
    {"woman_left_1", 6058, 41, 3},
    {"carried_right", 6304, 16, 7},
    {"carried_left", 6528, 16, 7},
    {"star", 6752, 33, 5},
    {"food", 7082, 29, 4},
    {"small_beast", 7314, 19, 5},
    {"child", 7504, 28, 3},
    {"big_beast_right", 7672, 47, 7},
    {"big_beast_left", 8330, 47, 7},
}};

// The game finds each sprite at a fixed offset, so the table must tile the area exactly.
constexpr bool SlotsTile() {
  std::uint16_t next = kSpritesStart;
  for (const SpriteSlot& slot : kSprites) {
    if (slot.offset != next) return false;
    next = slot.End();
  }
  return next == kGraphicsSize;
}
static_assert(SlotsTile(), "sprite slots must lie back to back from 1536 to 8987");

// Bytes 0..8987 of the bank, from the grids in `imagesDir`; throws AssetError on a bad grid.
std::vector<std::uint8_t> BuildGraphicsBank(const std::filesystem::path& imagesDir);

}  // namespace estirpe::mkdata
