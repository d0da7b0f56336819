#pragma once
// Where a frame goes in the window: a CGA monitor shows 200 lines on a 4:3 tube whatever the
// width, so the frame is first blown up by whole numbers (sharp, every row the same height)
// and then smoothly stretched the last bit to a centred 4:3 area.

namespace estirpe::host::sdl {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

struct ScreenLayout {
  int scaleX = 1;  // whole-number blow-up of the frame, nearest neighbour
  int scaleY = 1;
  Rect picture;  // the 4:3 area of the output it is stretched to
  bool operator==(const ScreenLayout&) const = default;
};

ScreenLayout LayOut(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

// The largest multiple of 320x240 that fits in the given area, at least 1.
int WindowScaleFor(int areaWidth, int areaHeight);

}  // namespace estirpe::host::sdl
