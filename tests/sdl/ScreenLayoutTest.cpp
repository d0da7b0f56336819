#include "host/sdl/ScreenLayout.h"

#include <gtest/gtest.h>

namespace estirpe::host::sdl {
namespace {

struct LayoutCase {
  int frameWidth, frameHeight, outputWidth, outputHeight;
  ScreenLayout expected;
};

TEST(ScreenLayout, FillsTheLargest4By3AreaAfterWholeBlowUps) {
  const LayoutCase cases[] = {
      {320, 200, 640, 480, {2, 2, {0, 0, 640, 480}}},
      {320, 200, 1280, 960, {4, 4, {0, 0, 1280, 960}}},
      // Wide windows get bars at the sides, tall ones above and below.
      {320, 200, 1920, 1080, {4, 5, {240, 0, 1440, 1080}}},
      {320, 200, 800, 1000, {2, 3, {0, 200, 800, 600}}},
      // 80 columns: the same 4:3 shape, half as much blow-up across.
      {640, 200, 1280, 960, {2, 4, {0, 0, 1280, 960}}},
      {640, 200, 640, 480, {1, 2, {0, 0, 640, 480}}},
      // Smaller than the frame: shrunk smoothly, no blow-up.
      {320, 200, 100, 75, {1, 1, {0, 0, 100, 75}}},
      {320, 200, 0, 0, {1, 1, {0, 0, 1, 1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayOut(c.frameWidth, c.frameHeight, c.outputWidth, c.outputHeight), c.expected)
        << c.frameWidth << "x" << c.frameHeight << " in " << c.outputWidth << "x" << c.outputHeight;
  }
}

TEST(ScreenLayout, WindowScaleFitsTheArea) {
  EXPECT_EQ(WindowScaleFor(1728, 972), 4);  // 90% of 1920x1080
  EXPECT_EQ(WindowScaleFor(1024, 768), 3);
  EXPECT_EQ(WindowScaleFor(960, 2000), 3);
  EXPECT_EQ(WindowScaleFor(300, 200), 1);
}

}  // namespace
}  // namespace estirpe::host::sdl
