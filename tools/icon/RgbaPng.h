#pragma once

#include <filesystem>

#include "IconArt.h"

namespace estirpe::icon {

// Writes the icon as an 8-bit RGBA PNG; throws std::runtime_error when it cannot.
void WriteRgbaPng(const std::filesystem::path& path, const Icon& icon);

}  // namespace estirpe::icon
