// The data files the build made, checked by what the game needs of them, and the builder's
// refusal of broken art.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BankMap.h"
#include "graphics/Desscr.h"
#include "graphics/LoadImageFile.h"
#include "platform/Machine.h"
#include "support/FakeHost.h"
#include "support/Process.h"
#include "support/TempPath.h"

namespace estirpe::tools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHeader = 7;
constexpr std::uint8_t kUntouched = 0x5A;
constexpr std::uint8_t kOtherFill = 0xA5;

std::uint16_t LineStart(int y) {
  return static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2));
}

Bytes ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes DataFile(const std::string& name) {
  return ReadAll(fs::path(ESTIRPE_TEST_DATA_DIR) / name);
}

std::size_t DataLength(const Bytes& file) {
  return file[5] | file[6] << 8;
}

// The emulated PC with the built data files, every bank byte first set to `fill` so that a
// byte the unpacking did not write shows.
struct LoadedBank {
  explicit LoadedBank(std::uint8_t fill = kUntouched)
      : machine(std::make_unique<platform::Machine>(
            host, platform::MachineOptions{ESTIRPE_TEST_DATA_DIR, 1})) {
    for (std::size_t i = 0; i < 0x10000; ++i) Bank()[static_cast<std::uint16_t>(i)] = fill;
  }
  platform::Memory& Bank() { return machine->Bank(); }

  // Loads the file into the packed-file buffer and unpacks it, as the game does.
  void Unpack(const char* dosName, std::uint16_t destination) {
    graphics::LoadImageFile(*machine, dosName, graphics::kPackedFileBuffer);
    graphics::DESSCR(Bank(), graphics::kPackedFileBuffer, destination);
  }
  // Pixel x (0..3) of the byte at `offset`: four pixels a byte, the leftmost in bits 7-6.
  int Pixel(std::uint16_t offset, int x) { return Bank()[offset] >> (6 - 2 * (x % 4)) & 3; }

  testing::FakeHost host;
  std::unique_ptr<platform::Machine> machine;
};

// A source grid: the rows of pixel values under its '#' comment lines, read independently of
// the builder so that a fault in its packing shows.
std::vector<std::string> SourceGrid(const std::string& asset) {
  std::ifstream in(fs::path(ESTIRPE_TEST_ASSETS_DIR) / asset);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (rows.empty() && !line.empty() && line[0] == '#') continue;
    if (!line.empty()) rows.push_back(line);
  }
  return rows;
}

int SourcePixel(char c) {
  return c == '.' ? 0 : c - '0';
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

TEST(DataFiles, ScreensUnpackToTheirSourcePictures) {
  const struct {
    const char* file;
    const char* grid;
  } screens[] = {{".\\T1.CMP", "screens/T1.txt"}, {".\\T2.CMP", "screens/T2.txt"}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.file);
    // Unpacked over two different fills: a byte that was not written shows the fill. At offset
    // 0 rather than the picture area, whose end touches the packed data.
    LoadedBank bank;
    LoadedBank other(kOtherFill);
    bank.Unpack(s.file, 0);
    other.Unpack(s.file, 0);
    for (std::uint16_t i = 0; i < 0x4000; ++i) {
      ASSERT_EQ(bank.Bank()[i], other.Bank()[i]) << "picture byte " << i << " not written";
      if ((i >= 0x1F40 && i < 0x2000) || i >= 0x3F40) {
        EXPECT_EQ(bank.Bank()[i], 0) << "hidden byte " << i;
      }
    }
    EXPECT_EQ(bank.Bank()[0x4000], kUntouched) << "unpacked past 16384 bytes";

    const std::vector<std::string> grid = SourceGrid(s.grid);
    ASSERT_EQ(grid.size(), 200u);
    for (int y = 0; y < 200; ++y) {
      const std::string& row = grid[static_cast<std::size_t>(y)];
      ASSERT_EQ(row.size(), 320u) << "row " << y;
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(bank.Pixel(static_cast<std::uint16_t>(LineStart(y) + x / 4), x),
                  SourcePixel(row[static_cast<std::size_t>(x)]))
            << "pixel " << x << ", line " << y;
      }
    }
  }
}

TEST(DataFiles, PlayfieldLeavesTheStatusLinesEmpty) {
  LoadedBank bank;
  bank.Unpack(".\\T1.CMP", graphics::kPictureArea);
  for (int y = 192; y < 200; ++y) {
    for (int x = 0; x < 80; ++x) {
      EXPECT_EQ(bank.Bank()[static_cast<std::uint16_t>(graphics::kPictureArea + LineStart(y) + x)],
                0)
          << "line " << y << ", byte column " << x;
    }
  }
}

TEST(DataFiles, GraphicsFileHoldsTheLineTableAndEverySpriteOfTheSourceArt) {
  LoadedBank bank;
  bank.Unpack(".\\T3.CMP", 0);
  const platform::Memory& unpacked = bank.Bank();

  for (int y = 0; y < 200; ++y)
    EXPECT_EQ(unpacked.Word(static_cast<std::uint16_t>(2 * y)), LineStart(y)) << y;
  for (std::uint16_t i = 400; i < 1536; ++i) ASSERT_EQ(unpacked[i], 0) << "byte " << i;
  EXPECT_EQ(unpacked[8988], kUntouched) << "unpacked past the last sprite";

  // The places the game draws from, back to back from 1536 to 8987.
  const struct {
    const char* name;
    std::uint16_t offset;
    int lines;
    int words;
  } sprites[] = {
      {"player_right_0", 1536, 43, 5},
      {"player_right_1", 1966, 43, 5},
      {"player_right_2", 2396, 43, 5},
      {"player_right_3", 2826, 43, 7},
      {"player_left_0", 3428, 43, 5},
      {"player_left_1", 3858, 43, 5},
      {"player_left_2", 4288, 43, 5},
      {"player_left_3", 4718, 43, 7},
      {"woman_right_0", 5320, 41, 3},
      {"woman_right_1", 5566, 41, 3},
      {"woman_left_0", 5812, 41, 3},
      {"woman_left_1", 6058, 41, 3},
      {"carried_right", 6304, 16, 7},
      {"carried_left", 6528, 16, 7},
      {"star", 6752, 33, 5},
      {"food", 7082, 29, 4},
      {"small_beast", 7314, 19, 5},
      {"child", 7504, 28, 3},
      {"big_beast_right", 7672, 47, 7},
      {"big_beast_left", 8330, 47, 7},
  };
  std::uint16_t next = 1536;
  for (const auto& s : sprites) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.offset, next) << "the table has a gap or an overlap";
    next = static_cast<std::uint16_t>(s.offset + 2 * s.lines * s.words);

    const std::vector<std::string> grid = SourceGrid(std::string("images/") + s.name + ".txt");
    ASSERT_EQ(grid.size(), static_cast<std::size_t>(s.lines));
    bool anySet = false;
    for (int y = 0; y < s.lines; ++y) {
      const std::string& row = grid[static_cast<std::size_t>(y)];
      ASSERT_EQ(row.size(), static_cast<std::size_t>(8 * s.words)) << "row " << y;
      for (int x = 0; x < 8 * s.words; ++x) {
        const int pixel =
            bank.Pixel(static_cast<std::uint16_t>(s.offset + y * 2 * s.words + x / 4), x);
        ASSERT_EQ(pixel, SourcePixel(row[static_cast<std::size_t>(x)]))
            << "pixel " << x << ", line " << y;
        anySet = anySet || pixel != 0;
      }
    }
    EXPECT_TRUE(anySet) << "empty";
  }
  EXPECT_EQ(next, 8988);
}

// Runs the builder on a copy of the art with one file spoiled; it must fail, write nothing and
// name the file and line at fault.
class BrokenAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        estirpe::testing::TempPath(std::string("estirpe_mkdata_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    const estirpe::testing::Result result = estirpe::testing::Run(
        {{ESTIRPE_TEST_MKDATA, (root_ / "assets").string(), (root_ / "out").string()},
         {},
         {},
         {},
         {},
         {},
         {}});
    errors = result.err;
    return result.status;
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
      // Built up piece by piece: GCC 12's optimiser takes ":" + a temporary for an overlap.
      std::string place = ":";
      place += std::to_string(line);
      place += ':';
      EXPECT_NE(errors.find(place), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(root_ / "out")) << "files written despite the fault";
  }
}

}  // namespace
}  // namespace estirpe::tools
