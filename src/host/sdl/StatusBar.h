#pragma once
// A line about the run shown in a strip across the bottom of the output, below the picture and
// never over it: the picture's 4:3 area is laid out in what is left above. The line comes as
// pixels, already drawn, and is blown up by a whole number that suits the output's height, so
// it stays sharp and readable at any size. No SDL here.

#include "host/Host.h"
#include "host/sdl/ScreenLayout.h"
#include "host/sdl/SoftwareScaler.h"

namespace estirpe::host::sdl {

struct StatusLayout {
  int scale = 1;
  Rect strip;  // the whole bar across the output's bottom, black where the line is not
  Rect line;   // where the line's pixels go; may run past the strip's right edge
};

// Black around the line, in its own pixels before the blow-up.
inline constexpr int kStatusPadding = 2;

// Where a line of `line`'s size goes in an output of that size; no line (an empty frame): a
// strip of no height.
StatusLayout LayOutStatus(const Frame& line, int outputWidth, int outputHeight);

// The height of the output left above the strip, for the picture.
inline int PictureHeight(const StatusLayout& status, int outputHeight) {
  return outputHeight - status.strip.h;
}

// The rows of `target` above the strip.
PixelTarget Above(const PixelTarget& target, const StatusLayout& status);

// Draws the whole strip into `target`, the output's pixels: black, and the line on it.
void DrawStatus(const Frame& line, const StatusLayout& status, const PixelTarget& target);

}  // namespace estirpe::host::sdl
