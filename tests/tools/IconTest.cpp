// The icons: whole pixels of the picture's three colours, the drawn part in the middle, and the
// game's caveman as large as he fits.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "icon/IconArt.h"

namespace estirpe::icon {
namespace {

TEST(Icon, EachPixelBecomesAWholeSquareInTheMiddle) {
  // Blank columns and rows around the drawing are left out before it is enlarged.
  mkdata::Grid picture{5,
                       3,
                       {0, 0, 0, 0, 0,  //
                        0, 1, 2, 3, 0,  //
                        0, 3, 0, 1, 0}};
  const Icon icon = MakeIcon(picture, 8);  // 3 x 2 drawn, enlarged 2 times, at (1, 2)
  ASSERT_EQ(icon.size, 8);
  ASSERT_EQ(icon.argb.size(), 64u);
  const std::uint32_t cyan = 0xFF55FFFF, magenta = 0xFFFF55FF, white = 0xFFFFFFFF;
  const std::uint32_t rows[8][8] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0, cyan, cyan, magenta, magenta, white, white, 0},
      {0, cyan, cyan, magenta, magenta, white, white, 0},
      {0, white, white, 0, 0, cyan, cyan, 0},
      {0, white, white, 0, 0, cyan, cyan, 0},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 8; ++x)
      EXPECT_EQ(icon.argb[y * 8 + x], rows[y][x]) << x << "," << y;
  }
  EXPECT_THROW(MakeIcon(picture, 2), std::invalid_argument);
  EXPECT_THROW(MakeIcon(mkdata::Grid{2, 2, {0, 0, 0, 0}}, 16), std::invalid_argument);
}

TEST(Icon, TheCavemanFillsEachLargeIcon) {
  const mkdata::Grid caveman = mkdata::ReadGrid(
      std::filesystem::path(ESTIRPE_TEST_ASSETS_DIR) / "images/player_right_0.txt", 40, 43);
  struct Case {
    int size;
    int drawnRows;  // 43 rows at the largest whole factor
  };
  for (const Case c : {Case{48, 43}, Case{64, 43}, Case{128, 86}, Case{256, 215}}) {
    const Icon icon = MakeIcon(caveman, c.size);
    int rows = 0;
    for (int y = 0; y < c.size; ++y) {
      bool drawn = false;
      for (int x = 0; x < c.size; ++x) {
        const std::uint32_t pixel =
            icon.argb.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(c.size) +
                         static_cast<std::size_t>(x));
        drawn = drawn || pixel != 0;
        EXPECT_TRUE(pixel == 0 || pixel >> 24 == 0xFF) << "no pixel is partly see-through";
      }
      rows += drawn ? 1 : 0;
    }
    EXPECT_EQ(rows, c.drawnRows) << c.size;
  }
}

}  // namespace
}  // namespace estirpe::icon
