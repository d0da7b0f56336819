#pragma once
// The program's icon, drawn from the game's own picture of the caveman: whole pixels only, so
// it stays crisp at every size.

#include <cstdint>
#include <vector>

#include "mkdata/Grid.h"

namespace estirpe::icon {

// The colours (0xRRGGBB) of pixel values 1..3 in the game: light cyan, light magenta, white.
inline constexpr std::uint32_t kColours[4] = {0, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

struct Icon {
  int size = 0;
  std::vector<std::uint32_t> argb;  // row after row; value 0 is see-through
};

// The picture enlarged by the largest whole factor that fits `size` x `size`, its drawn part
// in the middle, the rest see-through. Throws std::invalid_argument when even one to one the
// drawn part does not fit.
Icon MakeIcon(const mkdata::Grid& picture, int size);

// The icon a launcher may cut to any shape: the picture enlarged by the largest whole factor
// that keeps every drawn pixel inside the central circle of 80% of the side, in the middle, on
// opaque black. Throws std::invalid_argument when even one to one it does not fit.
Icon MakeMaskableIcon(const mkdata::Grid& picture, int size);

}  // namespace estirpe::icon
