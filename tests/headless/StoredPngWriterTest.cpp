// The page's PNG writer, which stores the image uncompressed, read back by libpng: a wrong
// checksum or block length and libpng refuses the file.

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/headless/PngWriter.h"

namespace estirpe::host::headless {
namespace {

// The pixels of an 8-bit RGB PNG, or an empty frame when libpng finds fault with it.
Frame ReadBack(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return {};
  Frame frame{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    frame.pixels.push_back((bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]);
  }
  return frame;
}

TEST(StoredPngWriter, FramesReadBackExactly) {
  const auto path = std::filesystem::path(testing::TempDir()) / "stored.png";
  // 640x200 makes more than one stored block (384,200 bytes of rows); 1x1 the least there is.
  for (const auto& [width, height] : {std::pair{640, 200}, std::pair{320, 200}, std::pair{1, 1}}) {
    Frame frame{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
      frame.pixels.push_back(static_cast<std::uint32_t>(i * 2654435761U) & 0xFFFFFF);
    }
    WritePng(path.string(), frame);
    const Frame back = ReadBack(path);
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.pixels, frame.pixels) << width << "x" << height;
  }
  std::filesystem::remove(path);
}

TEST(StoredPngWriter, AFileThatCannotBeWrittenThrows) {
  const Frame frame{1, 1, {0}};
  EXPECT_THROW(WritePng("/nonexistent-dir/x.png", frame), std::runtime_error);
}

}  // namespace
}  // namespace estirpe::host::headless
