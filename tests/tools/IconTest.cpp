// The icons: whole pixels of the picture's three colours, the drawn part in the middle, and the
// game's caveman as large as he fits; the Windows icon that holds every size; and the page's
// icons: the sizes its manifest claims, the favicon, and the maskable one's safe circle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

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

// A PNG's size from its header, or 0 when it is no PNG.
std::uint32_t PngSide(const std::string& png, bool height = false) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0 ||
      png.compare(12, 4, "IHDR") != 0) {
    return 0;
  }
  return Big(png, height ? 20 : 16);
}

// An icon file read back: its directory lists the sizes, in order and packed one after the
// other, and each entry is the very PNG the desktop gets at that size.
void ExpectIcoOf(const std::filesystem::path& file, const std::vector<int>& sizes) {
  SCOPED_TRACE(file.string());
  const std::filesystem::path folder = ESTIRPE_TEST_ICON_DIR;
  const std::string ico = Slurp(file);
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(Little(ico, 0, 2), 0u) << "reserved";
  EXPECT_EQ(Little(ico, 2, 2), 1u) << "an icon";
  ASSERT_EQ(Little(ico, 4, 2), sizes.size()) << "images";
  std::size_t next = 6 + sizes.size() * 16;
  int entry = 0;
  for (const int size : sizes) {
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
    EXPECT_EQ(PngSide(png), static_cast<std::uint32_t>(size));
    EXPECT_EQ(PngSide(png, true), static_cast<std::uint32_t>(size));
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(png, Slurp(folder / name / "apps/estirpe.png"));
  }
  EXPECT_EQ(next, ico.size()) << "nothing after the last image";
}

// The built estirpe.ico holds all six sizes; the page's favicon.ico the three a tab shows.
TEST(Icon, TheWindowsIconAndTheFaviconHoldTheirSizesAsTheirPngs) {
  const std::filesystem::path folder = ESTIRPE_TEST_ICON_DIR;
  ExpectIcoOf(folder / "estirpe.ico", {16, 32, 48, 64, 128, 256});
  ExpectIcoOf(folder / "web/favicon.ico", {16, 32, 48});

  for (const int size : {0, 257}) EXPECT_THROW(MakeIco({{size, {}}}), std::invalid_argument);
  EXPECT_THROW(MakeIco({}), std::invalid_argument);
}

TEST(Icon, TheWebIconsAreTheSizesTheManifestClaims) {
  const std::filesystem::path folder = std::filesystem::path(ESTIRPE_TEST_ICON_DIR) / "web";
  struct Case {
    const char* name;
    std::uint32_t size;
  };
  for (const Case c :
       {Case{"icon-192.png", 192}, Case{"icon-512.png", 512}, Case{"icon-maskable-512.png", 512}}) {
    const std::string png = Slurp(folder / c.name);
    EXPECT_EQ(PngSide(png), c.size) << c.name;
    EXPECT_EQ(PngSide(png, true), c.size) << c.name;
  }
}

// Whatever shape a launcher cuts, it keeps the circle of 80% of the side about the middle: every
// drawn pixel lies inside it, whole, and the rest is opaque black.
TEST(Icon, TheMaskableIconKeepsThePictureInsideTheSafeCircleOnBlack) {
  const mkdata::Grid caveman = mkdata::ReadGrid(
      std::filesystem::path(ESTIRPE_TEST_ASSETS_DIR) / "images/player_right_0.txt", 40, 43);
  const mkdata::Grid dot{3, 3, {0, 0, 0, 0, 2, 0, 0, 0, 0}};
  struct Case {
    const mkdata::Grid* picture;
    int size;
    int drawnRows;  // as many as fit: one more factor would leave the circle
  };
  for (const Case c : {Case{&caveman, 512, 43 * 7}, Case{&dot, 10, 4}}) {
    SCOPED_TRACE(c.size);
    const Icon icon = MakeMaskableIcon(*c.picture, c.size);
    ASSERT_EQ(icon.argb.size(),
              static_cast<std::size_t>(c.size) * static_cast<std::size_t>(c.size));
    const double centre = c.size / 2.0;
    const double radius = 0.4 * c.size;
    int rows = 0;
    for (int y = 0; y < c.size; ++y) {
      bool drawn = false;
      for (int x = 0; x < c.size; ++x) {
        const std::uint32_t pixel =
            icon.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.size) +
                      static_cast<std::size_t>(x)];
        ASSERT_EQ(pixel >> 24, 0xFFu) << x << "," << y << " opaque";
        if (pixel == 0xFF000000) continue;
        drawn = true;
        // The pixel's farthest corner from the middle.
        const double dx = std::max(std::abs(x - centre), std::abs(x + 1 - centre));
        const double dy = std::max(std::abs(y - centre), std::abs(y + 1 - centre));
        EXPECT_LE(dx * dx + dy * dy, radius * radius) << x << "," << y;
      }
      rows += drawn ? 1 : 0;
    }
    EXPECT_EQ(rows, c.drawnRows);
  }
  EXPECT_THROW(MakeMaskableIcon(caveman, 40), std::invalid_argument);
  EXPECT_THROW(MakeMaskableIcon(mkdata::Grid{2, 2, {0, 0, 0, 0}}, 16), std::invalid_argument);
}

}  // namespace
}  // namespace estirpe::icon
