// Loading files with an image header into the bank, and what a bad file does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphics/BankMap.h"
#include "graphics/LoadImageFile.h"
#include "graphics/ShowScreenFile.h"
#include "platform/PlatformError.h"
#include "support/FakeHost.h"
#include "support/TempPath.h"

namespace estirpe::graphics {
namespace {

class LoadImageFileTest : public ::testing::Test {
 protected:
  LoadImageFileTest()
      : directory(estirpe::testing::TempPath(
            "estirpe-load-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        machine(host, {directory, 1}) {
    std::filesystem::create_directories(directory);
  }
  ~LoadImageFileTest() override { std::filesystem::remove_all(directory); }

  void Write(const std::string& name, std::uint16_t length, std::vector<std::uint8_t> data,
             std::uint8_t marker = 0xFD) {
    std::vector<std::uint8_t> bytes = {marker,
                                       0x12,
                                       0x34,
                                       0x56,
                                       0x78,
                                       static_cast<std::uint8_t>(length),
                                       static_cast<std::uint8_t>(length >> 8)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::ofstream(directory / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  int ErrorLoading(const std::string& name, std::uint16_t offset) {
    try {
      LoadImageFile(machine, name, offset);
    } catch (const platform::PlatformError& error) {
      return error.Number();
    }
    return 0;
  }

  std::filesystem::path directory;
  testing::FakeHost host;
  platform::Machine machine;
};

TEST_F(LoadImageFileTest, LoadsNBytesAtTheGivenOffsetWhateverTheHeaderSays) {
  Write("T3.CMP", 3, {1, 2, 3, 4});
  LoadImageFile(machine, ".\\T3.CMP", kPackedFileBuffer);
  EXPECT_EQ(machine.Bank()[kPackedFileBuffer], 1);
  EXPECT_EQ(machine.Bank()[kPackedFileBuffer + 2], 3);
  EXPECT_EQ(machine.Bank()[kPackedFileBuffer + 3], 0);  // bytes after N are ignored
}

TEST_F(LoadImageFileTest, AShortFileLeavesTheRestAsItWas) {
  machine.Bank()[kPackedFileBuffer + 2] = 0x77;
  Write("T1.CMP", 100, {9, 9});
  LoadImageFile(machine, ".\\T1.CMP", kPackedFileBuffer);
  EXPECT_EQ(machine.Bank()[kPackedFileBuffer + 1], 9);
  EXPECT_EQ(machine.Bank()[kPackedFileBuffer + 2], 0x77);
}

TEST_F(LoadImageFileTest, BadFilesAreRejectedBeforeAnythingIsWritten) {
  Write("MARK.CMP", 1, {1}, 0xFE);
  Write("BIG.CMP", 19969, std::vector<std::uint8_t>(19969, 5));
  Write("FITS.CMP", 19968, std::vector<std::uint8_t>(19968, 5));
  Write("TECLAINT.BIN", 257, std::vector<std::uint8_t>(257, 6));
  EXPECT_EQ(ErrorLoading("MARK.CMP", kPackedFileBuffer), platform::kBadFileMode);
  EXPECT_EQ(ErrorLoading(".\\NONE.CMP", kPackedFileBuffer), platform::kFileNotFound);
  EXPECT_EQ(ErrorLoading("BIG.CMP", kPackedFileBuffer), platform::kBadFileMode);
  EXPECT_EQ(ErrorLoading("TECLAINT.BIN", kKeyboardHandler), platform::kBadFileMode);
  EXPECT_EQ(machine.Bank()[kPackedFileBuffer], 0);
  EXPECT_EQ(machine.Bank()[kKeyboardHandler], 0);
  EXPECT_EQ(ErrorLoading("FITS.CMP", kPackedFileBuffer), 0);
  EXPECT_EQ(machine.Bank()[kKeyboardHandler - 1], 5);
  EXPECT_EQ(machine.Bank()[kKeyboardHandler], 0);
}

TEST_F(LoadImageFileTest, AnEmptyScreenFileShowsWhatTheBufferStillHolds) {
  Write("T1.CMP", 4, {0x81, 0x44, 0x7F, 0x00});  // one byte 0x44, then garbage
  Write("T2.CMP", 0, {});
  machine.Video().SetGraphicsMode();
  ShowScreenFile(machine, "T1");
  const std::uint8_t first = machine.Video().Memory()[0];
  ShowScreenFile(machine, "T2");
  EXPECT_EQ(first, 0x44);
  EXPECT_EQ(machine.Video().Memory()[0], 0x44);
}

}  // namespace
}  // namespace estirpe::graphics
