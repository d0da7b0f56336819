#pragma once
// Which parts of a picture changed from one frame to the next. A frame of the game differs
// from the last in a few small places; only those need to be scaled and sent to the window.

#include <vector>

#include "host/Host.h"
#include "host/sdl/ScreenLayout.h"

namespace estirpe::host::sdl {

// Rectangles, in the frames' pixels, that together cover every pixel that differs between
// `before` and `after`, and little else; none overlap. Frames of different sizes differ
// everywhere: the answer is the whole of `after`.
std::vector<Rect> ChangedAreas(const Frame& before, const Frame& after);

}  // namespace estirpe::host::sdl
