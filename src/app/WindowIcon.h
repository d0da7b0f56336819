#pragma once
// The program's icon for its window: the caveman, made from the game's art at build time.

#include <cstdint>
#include <vector>

namespace estirpe::app {

inline constexpr int kWindowIconSize = 48;

// kWindowIconSize x kWindowIconSize pixels 0xAARRGGBB, row after row.
std::vector<std::uint32_t> WindowIcon();

}  // namespace estirpe::app
