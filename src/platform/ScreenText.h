#pragma once

#include <string>

#include "platform/Video.h"

namespace estirpe::platform {

// The characters on the screen as UTF-8: 25 lines of 40 or 80 characters, each ended by a
// line feed. On the graphics screen a cell reads as the character whose glyph its pixels
// form in one colour, a blank when it is empty, and '#' otherwise.
std::string ScreenText(const Video& video);

}  // namespace estirpe::platform
