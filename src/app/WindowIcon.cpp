#include "app/WindowIcon.h"

#include <iterator>

namespace estirpe::app {

namespace {

// Written by estirpe_icons into the build's icons/ folder.
constexpr std::uint32_t kPixels[] = {
#include "WindowIcon.inc"
};
static_assert(std::size(kPixels) == static_cast<std::size_t>(kWindowIconSize) * kWindowIconSize);

}  // namespace

std::vector<std::uint32_t> WindowIcon() {
  return {std::begin(kPixels), std::end(kPixels)};
}

}  // namespace estirpe::app
