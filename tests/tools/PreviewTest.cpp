// The preview command on the built data files: it writes the three pictures, enlarged with the
// monitor's pixel shape, and fails with a report when a file is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempPath.h"

namespace estirpe::tools {
namespace {

namespace fs = std::filesystem;

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size from the PNG's header chunk; 0 x 0 for anything that is no PNG.
PngSize SizeOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 24 || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
    return {};
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
                                      bytes[at + 3]);
  };
  return {word(16), word(20)};
}

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = estirpe::testing::TempPath(
        "estirpe_preview_" +
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  int Run(const fs::path& dataDir, std::string& errors) {
    const estirpe::testing::Result result =
        estirpe::testing::Run({{ESTIRPE_TEST_PREVIEW, dataDir.string(), (root_ / "out").string()},
                               {},
                               {},
                               {},
                               {},
                               {},
                               {}});
    errors = result.err;
    return result.status;
  }

  fs::path root_;
};

TEST_F(Preview, WritesTheSheetAndBothScreensEnlarged) {
  std::string errors;
  ASSERT_EQ(Run(ESTIRPE_TEST_DATA_DIR, errors), 0) << errors;
  for (const char* screen : {"T1.png", "T2.png"}) {
    const PngSize size = SizeOf(root_ / "out" / screen);
    EXPECT_EQ(size.width, 320u * 5) << screen;
    EXPECT_EQ(size.height, 200u * 6) << screen;
  }
  // Two sections of the 20 images, each at least as tall as the tallest image enlarged.
  const PngSize sheet = SizeOf(root_ / "out" / "sheet.png");
  EXPECT_GE(sheet.width, 56u * 5 * 4);
  EXPECT_GE(sheet.height, 2u * 47 * 6);
}

TEST_F(Preview, NamesTheMissingFile) {
  fs::create_directories(root_ / "data");
  fs::copy_file(fs::path(ESTIRPE_TEST_DATA_DIR) / "T3.CMP", root_ / "data" / "T3.CMP");
  std::string errors;
  EXPECT_NE(Run(root_ / "data", errors), 0);
  EXPECT_NE(errors.find("T1.CMP"), std::string::npos) << errors;
}

}  // namespace
}  // namespace estirpe::tools
