// The data files the build made, checked by what the game needs of them, and the builder's
// refusal of broken art.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/Desscr.h"
#include "platform/Memory.h"

namespace estirpe::tools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kPackedBuffer = 0xB000;
constexpr std::uint16_t kPictureArea = 0x7000;
constexpr std::size_t kHeader = 7;
constexpr std::uint8_t kUntouched = 0x5A;
constexpr std::uint8_t kOtherFill = 0xA5;

std::uint16_t LineStart(int y) {
  return static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2));
}

Bytes ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes DataFile(const std::string& name) {
  return ReadAll(fs::path(ESTIRPE_TEST_DATA_DIR) / name);
}

std::size_t DataLength(const Bytes& file) {
  return file[5] | file[6] << 8;
}

// Loads the data part at the packed-file buffer and unpacks it, as the game does; the rest of
// the bank holds `fill` so that a spill past the expected size shows.
void Unpack(const Bytes& file, std::uint16_t destination, platform::Memory& bank,
            std::uint8_t fill = kUntouched) {
  for (std::size_t i = 0; i < 0x10000; ++i) bank[static_cast<std::uint16_t>(i)] = fill;
  for (std::size_t i = kHeader; i < file.size(); ++i) {
    bank[static_cast<std::uint16_t>(kPackedBuffer + i - kHeader)] = file[i];
  }
  graphics::DESSCR(bank, kPackedBuffer, destination);
}

TEST(DataFiles, HeadersAndLengthsFitTheirAreas) {
  const struct {
    const char* name;
    std::size_t maxLength;
  } files[] = {{"T1.CMP", 19968}, {"T2.CMP", 19968}, {"T3.CMP", 19968}, {"TECLAINT.BIN", 256}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const Bytes file = DataFile(f.name);
    ASSERT_GT(file.size(), kHeader);
    EXPECT_EQ(file[0], 0xFD);
    EXPECT_EQ(DataLength(file), file.size() - kHeader);
    EXPECT_LE(DataLength(file), f.maxLength);
  }
}

TEST(DataFiles, ScreensUnpackToWholePictures) {
  for (const char* name : {"T1.CMP", "T2.CMP"}) {
    SCOPED_TRACE(name);
    // Unpacked over two different fills: a byte that was not written shows the fill. At offset
    // 0 rather than the picture area, whose end touches the packed data.
    platform::Memory bank;
    platform::Memory other;
    Unpack(DataFile(name), 0, bank);
    Unpack(DataFile(name), 0, other, kOtherFill);
    bool anySet = false;
    for (std::uint16_t i = 0; i < 0x4000; ++i) {
      const std::uint8_t byte = bank[i];
      ASSERT_EQ(byte, other[i]) << "picture byte " << i << " not written";
      if ((i >= 0x1F40 && i < 0x2000) || i >= 0x3F40) {
        EXPECT_EQ(byte, 0) << "hidden byte " << i;
      }
      anySet = anySet || byte != 0;
    }
    EXPECT_TRUE(anySet) << "the picture is empty";
    EXPECT_EQ(bank[0x4000], kUntouched) << "unpacked past 16384 bytes";
  }
}

TEST(DataFiles, PlayfieldLeavesTheStatusLinesEmpty) {
  platform::Memory bank;
  Unpack(DataFile("T1.CMP"), kPictureArea, bank);
  for (int y = 192; y < 200; ++y) {
    for (int x = 0; x < 80; ++x) {
      EXPECT_EQ(bank[static_cast<std::uint16_t>(kPictureArea + LineStart(y) + x)], 0)
          << "line " << y << ", byte column " << x;
    }
  }
}

TEST(DataFiles, GraphicsFileHoldsTheLineTableAndEverySprite) {
  platform::Memory bank;
  Unpack(DataFile("T3.CMP"), 0, bank);

  for (int y = 0; y < 200; ++y)
    EXPECT_EQ(bank.Word(static_cast<std::uint16_t>(2 * y)), LineStart(y)) << y;
  for (std::uint16_t i = 400; i < 1536; ++i) ASSERT_EQ(bank[i], 0) << "byte " << i;
  EXPECT_EQ(bank[8988], kUntouched) << "unpacked past the last sprite";

  const struct {
    const char* name;
    std::uint16_t offset;
    int lines;
    int words;
  } sprites[] = {
      {"player right 0", 1536, 43, 5},
      {"player right 1", 1966, 43, 5},
      {"player right 2", 2396, 43, 5},
      {"player right 3", 2826, 43, 7},
      {"player left 0", 3428, 43, 5},
      {"player left 1", 3858, 43, 5},
      {"player left 2", 4288, 43, 5},
      {"player left 3", 4718, 43, 7},
      {"woman right 0", 5320, 41, 3},
      {"woman right 1", 5566, 41, 3},
      {"woman left 0", 5812, 41, 3},
      {"woman left 1", 6058, 41, 3},
      {"carried right", 6304, 16, 7},
      {"carried left", 6528, 16, 7},
      {"star", 6752, 33, 5},
      {"food", 7082, 29, 4},
      {"small beast", 7314, 19, 5},
      {"child", 7504, 28, 3},
      {"big beast right", 7672, 47, 7},
      {"big beast left", 8330, 47, 7},
  };
  for (const auto& s : sprites) {
    bool anySet = false;
    for (int i = 0; i < 2 * s.lines * s.words; ++i) {
      anySet = anySet || bank[static_cast<std::uint16_t>(s.offset + i)] != 0;
    }
    EXPECT_TRUE(anySet) << s.name << " is empty";
  }
}

// Runs the builder on a copy of the art with one file spoiled; it must fail, write nothing and
// name the file and line at fault.
class BrokenAsset : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / (std::string("estirpe_mkdata_") +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    FreshCopy();
  }
  void TearDown() override { fs::remove_all(root_); }

  void FreshCopy() {
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy(ESTIRPE_TEST_ASSETS_DIR, root_ / "assets", fs::copy_options::recursive);
  }

  // Replaces line `line` (1-based) of the asset with `text`.
  void SpoilLine(const std::string& asset, int line, const std::string& text) {
    const fs::path file = root_ / "assets" / asset;
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    in.close();
    ASSERT_LE(line, static_cast<int>(lines.size()));
    lines[static_cast<std::size_t>(line - 1)] = text;
    std::ofstream out(file, std::ios::trunc);
    for (const std::string& l : lines) out << l << '\n';
  }

  // Runs the builder; returns its exit status and leaves its error text in `errors`.
  int Build(std::string& errors) {
    const fs::path log = root_ / "errors.txt";
    const std::string command = std::string("\"") + ESTIRPE_TEST_MKDATA + "\" \"" +
                                (root_ / "assets").string() + "\" \"" + (root_ / "out").string() +
                                "\" 2> \"" + log.string() + "\"";
    const int status = std::system(command.c_str());
    const Bytes text = ReadAll(log);
    errors.assign(text.begin(), text.end());
    return status;
  }

  int FirstGridRow(const std::string& asset) {
    std::ifstream in(root_ / "assets" / asset);
    int line = 1;
    for (std::string l; std::getline(in, l) && !l.empty() && l[0] == '#';) ++line;
    return line;
  }

  fs::path root_;
};

TEST_F(BrokenAsset, UnspoiledArtBuilds) {
  std::string errors;
  EXPECT_EQ(Build(errors), 0) << errors;
  for (const char* name : {"T1.CMP", "T2.CMP", "T3.CMP", "TECLAINT.BIN"}) {
    EXPECT_TRUE(fs::exists(root_ / "out" / name)) << name;
  }
}

TEST_F(BrokenAsset, EachFaultIsNamedWithFileAndLine) {
  const struct {
    std::string asset;
    int row;  // grid row to spoil, from 0; -1: the first line of a file that is no grid
    std::string text;
    std::string expected;
  } faults[] = {
      {"images/food.txt", 3, std::string(31, '.'), "food.txt:"},
      {"images/star.txt", 0, std::string(39, '.') + "4", "not one of"},
      {"images/child.txt", 27, "", "child.txt:"},
      {"screens/T1.txt", 195, std::string(100, '.') + "3" + std::string(219, '.'), "status line"},
      {"teclaint/TECLAINT.hex", -1, "5G", "TECLAINT.hex:1:"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.asset);
    FreshCopy();
    const int line = f.row < 0 ? 1 : FirstGridRow(f.asset) + f.row;
    SpoilLine(f.asset, line, f.text);
    std::string errors;
    EXPECT_NE(Build(errors), 0);
    EXPECT_NE(errors.find(f.expected), std::string::npos) << errors;
    if (f.expected.ends_with(":")) {
      EXPECT_NE(errors.find(":" + std::to_string(line) + ":"), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(root_ / "out")) << "files written despite the fault";
  }
}

}  // namespace
}  // namespace estirpe::tools
