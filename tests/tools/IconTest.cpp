// The icons: whole pixels of the picture's three colours, the drawn part in the middle, and the
// game's caveman as large as he fits; and the Windows icon that holds every size.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "icon/IcoFile.h"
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

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A little-endian number of `count` bytes at `at`; a big-endian one of four bytes.
std::uint32_t Little(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}
std::uint32_t Big(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// The built estirpe.ico read back: its directory lists the six sizes, in order and packed one
// after the other, and each entry is the very PNG the desktop gets at that size.
TEST(Icon, TheWindowsIconHoldsEverySizeAsItsPng) {
  const std::filesystem::path folder = ESTIRPE_TEST_ICON_DIR;
  const std::string ico = Slurp(folder / "estirpe.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(Little(ico, 0, 2), 0u) << "reserved";
  EXPECT_EQ(Little(ico, 2, 2), 1u) << "an icon";
  ASSERT_EQ(Little(ico, 4, 2), 6u) << "images";
  std::size_t next = 6 + 6 * 16;
  int entry = 0;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const std::size_t at = 6 + 16 * static_cast<std::size_t>(entry++);
    EXPECT_EQ(Little(ico, at, 1), static_cast<std::uint32_t>(size % 256)) << "width";
    EXPECT_EQ(Little(ico, at + 1, 1), static_cast<std::uint32_t>(size % 256)) << "height";
    EXPECT_EQ(Little(ico, at + 2, 2), 0u) << "no palette, reserved";
    EXPECT_EQ(Little(ico, at + 4, 2), 1u) << "planes";
    EXPECT_EQ(Little(ico, at + 6, 2), 32u) << "bits a pixel";
    const std::uint32_t length = Little(ico, at + 8, 4);
    const std::uint32_t offset = Little(ico, at + 12, 4);
    ASSERT_EQ(offset, next);
    ASSERT_LE(offset + length, ico.size());
    next = offset + length;
    const std::string png = ico.substr(offset, length);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
    EXPECT_EQ(png.compare(12, 4, "IHDR"), 0);
    EXPECT_EQ(Big(png, 16), static_cast<std::uint32_t>(size));
    EXPECT_EQ(Big(png, 20), static_cast<std::uint32_t>(size));
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(png, Slurp(folder / name / "apps/estirpe.png"));
  }
  EXPECT_EQ(next, ico.size()) << "nothing after the last image";

  for (const int size : {0, 257}) EXPECT_THROW(MakeIco({{size, {}}}), std::invalid_argument);
  EXPECT_THROW(MakeIco({}), std::invalid_argument);
}

}  // namespace
}  // namespace estirpe::icon
