// Drawing only what changed must give the very picture a whole redraw gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "host/sdl/FrameDiff.h"
#include "host/sdl/SoftwareScaler.h"

namespace estirpe::host::sdl {
namespace {

constexpr std::uint32_t kColours[] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF, 0xAA5500, 0x0000AA};

Frame Noise(int width, int height, std::mt19937& random) {
  Frame frame{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
  for (auto& pixel : frame.pixels) pixel = kColours[random() % std::size(kColours)];
  return frame;
}

// A few small rectangles repainted, as sprites and the status line do; sometimes one pixel.
Frame Touched(Frame frame, std::mt19937& random) {
  const int count = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < count; ++i) {
    const int w = 1 + static_cast<int>(random() % 24);
    const int h = 1 + static_cast<int>(random() % 20);
    const int x = static_cast<int>(random() % static_cast<unsigned>(frame.width - w + 1));
    const int y = static_cast<int>(random() % static_cast<unsigned>(frame.height - h + 1));
    const std::uint32_t colour = kColours[random() % std::size(kColours)];
    for (int row = y; row < y + h; ++row) {
      std::fill_n(&frame.pixels[std::size_t(row) * frame.width + x], w, colour);
    }
  }
  return frame;
}

bool Inside(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

TEST(FrameDiff, CoversEveryChangedPixelOnceAndStaysClose) {
  std::mt19937 random(7);
  for (const int width : {320, 640, 100}) {
    const Frame before = Noise(width, 200, random);
    EXPECT_TRUE(ChangedAreas(before, before).empty());
    for (int round = 0; round < 40; ++round) {
      const Frame after = Touched(before, random);
      const std::vector<Rect> areas = ChangedAreas(before, after);
      long long covered = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < width; ++x) {
          const auto hits = std::count_if(areas.begin(), areas.end(),
                                          [&](const Rect& r) { return Inside(r, x, y); });
          ASSERT_LE(hits, 1) << x << "," << y;  // no overlaps
          covered += hits;
          const std::size_t i = std::size_t(y) * width + x;
          if (before.pixels[i] != after.pixels[i]) {
            ASSERT_EQ(hits, 1) << x << "," << y;
          }
        }
      }
      // At most six rectangles of 24x20 changed; with a tile's slack round each.
      EXPECT_LE(covered, 6 * (24 + 32) * (20 + 16)) << width;
    }
  }
  // One pixel gives one tile.
  const Frame before = Noise(320, 200, random);
  Frame after = before;
  after.pixels[std::size_t(199) * 320 + 319] ^= 0xFFFFFF;
  const std::vector<Rect> one = ChangedAreas(before, after);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(Inside(one[0], 319, 199));
  EXPECT_LE(one[0].w * one[0].h, 16 * 8);
  // Another size, as when the mode changes: all of it.
  const std::vector<Rect> all = ChangedAreas(before, Noise(640, 200, random));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], (Rect{0, 0, 640, 200}));
}

struct Output {
  int width, height;
};

class PartialDraw : public testing::TestWithParam<int> {};

TEST_P(PartialDraw, EqualsAWholeRedrawAtEverySize) {
  const int frameWidth = GetParam();
  std::mt19937 random(static_cast<unsigned>(frameWidth));
  const Output outputs[] = {{320, 240},  {640, 480},   {800, 600}, {960, 720},  {1280, 1024},
                            {1366, 768}, {1920, 1080}, {333, 901}, {2560, 1440}};
  for (const Output& o : outputs) {
    const SoftwareScaler scaler(frameWidth, 200, o.width, o.height);
    std::vector<std::uint32_t> shown(std::size_t(o.width) * o.height, 0x123456);
    std::vector<std::uint32_t> whole(shown.size());
    const PixelTarget partial{shown.data(), o.width, o.height, o.width};
    const PixelTarget fresh{whole.data(), o.width, o.height, o.width};
    Frame frame = Noise(frameWidth, 200, random);
    scaler.DrawAll(frame, partial);
    for (int step = 0; step < 12; ++step) {
      const Frame next = Touched(frame, random);
      for (const Rect& area : ChangedAreas(frame, next)) {
        const Rect drawn = scaler.Draw(next, area, partial);
        // What was drawn lies in the picture, and is what OutputArea said.
        EXPECT_EQ(drawn, scaler.OutputArea(area));
        const Rect& picture = scaler.Layout().picture;
        EXPECT_GE(drawn.x, picture.x);
        EXPECT_GE(drawn.y, picture.y);
        EXPECT_LE(drawn.x + drawn.w, picture.x + picture.w);
        EXPECT_LE(drawn.y + drawn.h, picture.y + picture.h);
      }
      frame = next;
      scaler.DrawAll(frame, fresh);
      ASSERT_TRUE(shown == whole) << o.width << "x" << o.height << " step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, PartialDraw, testing::Values(320, 640));

TEST(SoftwareScaler, BlowsUpSharplyThenBlendsOnlyAtEdges) {
  // 1920x1080: four times across and five down to 1280x1000, then 1.125 and 1.08 more.
  const SoftwareScaler scaler(320, 200, 1920, 1080);
  Frame frame{320, 200, std::vector<std::uint32_t>(std::size_t{320} * 200, 0x0000AA)};
  frame.pixels[100 * 320 + 160] = 0xFFFFFF;  // one white pixel
  std::vector<std::uint32_t> out(std::size_t{1920} * 1080, 0x123456);
  scaler.DrawAll(frame, PixelTarget{out.data(), 1920, 1080, 1920});
  EXPECT_EQ(out[0], 0u);                // bar
  EXPECT_EQ(out[1080 * 1920 - 1], 0u);  // bar
  EXPECT_EQ(out[240], 0x0000AAu);       // the picture starts at 240
  // The white pixel covers 960 to 964.5 across, 540 to 545.4 down. More than an output pixel
  // inside those edges it is pure, more than one outside the blue is; between, it blends.
  int blended = 0;
  for (int y = 0; y < 1080; ++y) {
    for (int x = 240; x < 1680; ++x) {
      const double cx = x + 0.5;
      const double cy = y + 0.5;
      const std::uint32_t pixel = out[std::size_t(y) * 1920 + x];
      if (cx > 961 && cx < 963.5 && cy > 541 && cy < 544.4) {
        ASSERT_EQ(pixel, 0xFFFFFFu) << x << "," << y;
      } else if (cx < 959 || cx > 965.5 || cy < 539 || cy > 546.4) {
        ASSERT_EQ(pixel, 0x0000AAu) << x << "," << y;
      } else {
        blended += pixel != 0xFFFFFF && pixel != 0x0000AA;
      }
    }
  }
  EXPECT_GT(blended, 10);
}

}  // namespace
}  // namespace estirpe::host::sdl
