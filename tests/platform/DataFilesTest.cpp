// DOS names resolve inside the data directory only; failures carry the runtime's numbers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/DataFiles.h"
#include "platform/PlatformError.h"
#include "support/Platform.h"
#include "support/TempPath.h"

namespace estirpe::platform {
namespace {

// Gives each test a directory of its own, fills it with small hand-made image files and reads them
// back through DataFiles by DOS name. A file starts with seven bytes: the marker 0xFD, then
// segment, offset and length as little-endian words, with the data after them. Tests check either
// the decoded ImageFile or the number carried by the PlatformError.
class DataFilesTest : public ::testing::Test {
 protected:
  DataFilesTest() {
    directory =
        estirpe::testing::TempPath(std::string("estirpe-files-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory);
  }
  ~DataFilesTest() override { std::filesystem::remove_all(directory); }
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream(directory / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // An empty `in` stands for the fixture's directory. Returns 0 when the read succeeds; exceptions
  // of other types pass through and fail the test.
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
  // The bytes 0x34, 0x12 read as 0x1234. The length is 3, so the trailing 'x' lies past the data
  // and must be dropped.
  Write("t3.cmp", {0xFD, 0x34, 0x12, 0x78, 0x56, 3, 0, 'a', 'b', 'c', 'x'});
  const ImageFile file = DataFiles(directory).ReadImageFile(".\\T3.CMP");
  EXPECT_EQ(file.segment, 0x1234);
  EXPECT_EQ(file.offset, 0x5678);
  EXPECT_EQ(file.length, 3);
  EXPECT_EQ(file.data, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

TEST_F(DataFilesTest, AShortFileGivesWhatItHas) {
  // The length bytes 0x10, 0x27 make 0x2710, or 10000, but two data bytes follow. The declared
  // length is kept and no error is raised, so callers must take the real size from data.size().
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
  // Any folder, drive or root in the name is refused as a bad path, not reported as a missing
  // file; the leading ".\" is the accepted form.
  for (const char* outside : {"..\\T3.CMP", "SUB\\T3.CMP", "C:T3.CMP", "/etc/passwd", "."}) {
    EXPECT_EQ(ErrorReading(outside), kPathNotFound) << outside;
  }
  // A missing directory gives a different number from a file missing in a directory that exists.
  EXPECT_EQ(ErrorReading("T3.CMP", directory / "none"), kPathNotFound);
}

TEST_F(DataFilesTest, OnlyRegularFilesAreReadAndNothingWaits) {
  ESTIRPE_SKIP_ON_WINDOWS("FIFOs, nor /dev/zero to link to");
  // Opening a FIFO that has no writer would block, and /dev/zero never ends, so the kind of file
  // has to be checked before reading.
  ASSERT_TRUE(estirpe::testing::MakeFifo(directory / "PIPE.CMP"));
  std::filesystem::create_symlink("/dev/zero", directory / "ZERO.CMP");
  Write("real.cmp", {0xFD, 0, 0, 0, 0, 1, 0, 7});
  // The target is relative, so it resolves from the folder that holds the link.
  std::filesystem::create_symlink("real.cmp", directory / "LINK.CMP");
  EXPECT_EQ(ErrorReading("PIPE.CMP"), kPathFileAccessError);
  EXPECT_EQ(ErrorReading("ZERO.CMP"), kPathFileAccessError);
  EXPECT_EQ(DataFiles(directory).ReadImageFile("LINK.CMP").data,
            std::vector<std::uint8_t>{7});  // a link to a file is that file
}

TEST_F(DataFilesTest, TheExactNameComesFirstThenOneChosenAlwaysTheSameAndNamed) {
  ESTIRPE_SKIP_ON_WINDOWS("names that differ only in letter case: its file systems ignore case");
  // This file has a wrong marker, so choosing it over the exact name would throw instead of giving
  // 'x'.
  Write("t3.cmp", {0xFE});
  Write("T3.CMP", {0xFD, 0, 0, 0, 0, 1, 0, 'x'});
  std::ostringstream notices;
  EXPECT_EQ(DataFiles(directory, notices).ReadImageFile(".\\T3.CMP").data,
            std::vector<std::uint8_t>{'x'});
  EXPECT_EQ(notices.str(), "");

  std::filesystem::remove(directory / "T3.CMP");
  Write("T3.cmp", {0xFD, 0, 0, 0, 0, 1, 0, 'y'});
  Write("t3.CMP", {0xFE});
  EXPECT_EQ(DataFiles(directory, notices).ReadImageFile(".\\T3.CMP").data,
            std::vector<std::uint8_t>{'y'});
  // Without an exact match the candidates are sorted by byte value, capitals before small letters,
  // and the first is read. That makes the choice independent of the order in which the directory
  // lists them.
  EXPECT_EQ(notices.str(), "estirpe: .\\T3.CMP: 3 files match in " + directory.string() +
                               " (T3.cmp, t3.CMP, t3.cmp); reading T3.cmp\n");

  // Of the two files left, t3.CMP sorts first and has a bad marker. The error must name that file
  // as well as the DOS name asked for, and must not fall back to the other match.
  std::filesystem::remove(directory / "T3.cmp");
  try {
    DataFiles(directory, notices).ReadImageFile(".\\T3.CMP");
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_STREQ(error.what(),
                 ".\\T3.CMP: error 54 (Bad file mode): no image header (reading t3.CMP)");
  }
}

}  // namespace
}  // namespace estirpe::platform
