#pragma once

#include <vector>

#include "IconArt.h"

namespace estirpe::icon {

// The icon as the bytes of an 8-bit RGBA PNG; throws std::runtime_error when libpng fails.
std::vector<unsigned char> EncodeRgbaPng(const Icon& icon);

}  // namespace estirpe::icon
