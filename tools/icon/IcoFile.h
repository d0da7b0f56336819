#pragma once
// The Windows icon file: several square images in one, each stored as a whole PNG file, which
// Windows reads from Vista on.

#include <vector>

namespace estirpe::icon {

struct IcoImage {
  int size = 0;                    // 1 to 256 pixels a side
  std::vector<unsigned char> png;  // the image's PNG file
};

// The bytes of an .ico holding the images in their order. Throws std::invalid_argument for a
// size outside 1..256 or an empty list.
std::vector<unsigned char> MakeIco(const std::vector<IcoImage>& images);

}  // namespace estirpe::icon
