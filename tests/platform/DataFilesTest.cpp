// DOS names resolve inside the data directory only; failures carry the runtime's numbers.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/DataFiles.h"
#include "platform/PlatformError.h"

namespace estirpe::platform {
namespace {

class DataFilesTest : public ::testing::Test {
 protected:
  DataFilesTest() {
    directory = std::filesystem::temp_directory_path() /
                ("estirpe-files-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory);
  }
  ~DataFilesTest() override { std::filesystem::remove_all(directory); }
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream(directory / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  int ErrorReading(const std::string& dosName, const std::filesystem::path& in = {}) {
    try {
      DataFiles(in.empty() ? directory : in).ReadImageFile(dosName);
    } catch (const PlatformError& error) {
      return error.Number();
    }
    return 0;
  }
  std::filesystem::path directory;
};

TEST_F(DataFilesTest, NamesResolveCaseInsensitivelyAndReadTheHeader) {
  Write("t3.cmp", {0xFD, 0x34, 0x12, 0x78, 0x56, 3, 0, 'a', 'b', 'c', 'x'});
  const ImageFile file = DataFiles(directory).ReadImageFile(".\\T3.CMP");
  EXPECT_EQ(file.segment, 0x1234);
  EXPECT_EQ(file.offset, 0x5678);
  EXPECT_EQ(file.length, 3);
  EXPECT_EQ(file.data, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

TEST_F(DataFilesTest, AShortFileGivesWhatItHas) {
  Write("T1.CMP", {0xFD, 0, 0, 0, 0, 0x10, 0x27, 1, 2});
  const ImageFile file = DataFiles(directory).ReadImageFile(".\\T1.CMP");
  EXPECT_EQ(file.length, 10000);
  EXPECT_EQ(file.data.size(), 2u);
}

TEST_F(DataFilesTest, FailuresCarryTheRuntimeNumbers) {
  Write("BAD.CMP", {0xFE, 0, 0, 0, 0, 0, 0});
  Write("EMPTY.CMP", {});
  std::filesystem::create_directory(directory / "DIR.CMP");
  EXPECT_EQ(ErrorReading("BAD.CMP"), kBadFileMode);
  EXPECT_EQ(ErrorReading("EMPTY.CMP"), kBadFileMode);
  EXPECT_EQ(ErrorReading(".\\MISSING.CMP"), kFileNotFound);
  EXPECT_EQ(ErrorReading("DIR.CMP"), kPathFileAccessError);
  for (const char* outside : {"..\\T3.CMP", "SUB\\T3.CMP", "C:T3.CMP", "/etc/passwd", "."}) {
    EXPECT_EQ(ErrorReading(outside), kPathNotFound) << outside;
  }
  EXPECT_EQ(ErrorReading("T3.CMP", directory / "none"), kPathNotFound);
}

}  // namespace
}  // namespace estirpe::platform
