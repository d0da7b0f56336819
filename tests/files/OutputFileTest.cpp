// Output files: whole or not at all under the asked name, every failure an error that names
// the file and the system's reason, devices and pipes written as they are.

#include "host/files/OutputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/files/Names.h"
#include "support/Platform.h"
#include "support/TempPath.h"

namespace estirpe::host::files {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  OutputFileTest()
      : dir(estirpe::testing::TempPath(
            std::string("estirpe-files-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(dir);
  }
  ~OutputFileTest() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every name in the folder: no new file may be left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(Utf8Of(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const OutputError& error) {
      return error.what();
    }
    return "";
  }

  fs::path dir;
};

TEST_F(OutputFileTest, TheAskedNameHoldsTheOldFileUntilTheNewOneIsWhole) {
  const fs::path path = dir / "out.txt";
  std::ofstream(path, std::ios::binary) << "old";
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    OutputFile file(path);
    file.Write("new ");
    file.Write(std::string(100000, 'x'));  // past the buffer: on disk, under the new name
    EXPECT_EQ(Read(path), "old");
    file.Finish();
  }
  EXPECT_EQ(Read(path), "new " + std::string(100000, 'x'));
  if (!estirpe::testing::kWindows) {  // Windows keeps no permission bits but read-only
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

// A name outside ASCII (and outside any one ANSI code page) is the file's name on disk, is
// listed back as the same UTF-8, reads back, and is shown whole in an error.
TEST_F(OutputFileTest, ANameOutsideAsciiIsTheFilesNameAndTheErrorsName) {
  const std::vector<std::string> names = {"estado-ñ.png", "звук.wav"};
  for (const std::string& name : names) {
    const fs::path path = dir / PathOf(name);
    WriteFile(path, "bytes of " + name);
    EXPECT_EQ(Read(path), "bytes of " + name);
    EXPECT_EQ(Utf8Of(path.filename()), name);
  }
  EXPECT_EQ(Names(), names);
  const fs::path missing = dir / PathOf("нет") / PathOf(names[1]);
  const std::string error = ErrorOf([&] { WriteFile(missing, "x"); });
  EXPECT_NE(error.find("нет"), std::string::npos) << error;
  EXPECT_NE(error.find(names[1] + ": "), std::string::npos) << error;
}

TEST_F(OutputFileTest, AnUnfinishedFileLeavesNothing) {
  const fs::path path = dir / "out.txt";
  std::ofstream(path, std::ios::binary) << "old";
  {
    OutputFile file(path);
    file.Write(std::string(100000, 'x'));
  }
  {
    OutputFile file(dir / "new.txt");
    file.Write("half");
  }
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, AppendingKeepsTheOldContentsAndInPlaceWritesAsItGoes) {
  const fs::path path = dir / "log.txt";
  WriteFile(path, "one\n", OutputFile::Start::kAfterOldContents);  // no file yet
  WriteFile(path, "two\n", OutputFile::Start::kAfterOldContents);
  EXPECT_EQ(Read(path), "one\ntwo\n");
  OutputFile growing(dir / "rec.txt", OutputFile::Placement::kInPlace);
  EXPECT_TRUE(fs::exists(dir / "rec.txt"));
  growing.Write(std::string(100000, 'r'));  // past the buffer: written out
  growing.Write("end");
  EXPECT_EQ(Read(dir / "rec.txt").size(), 100000u);
  growing.Finish();
  EXPECT_EQ(Read(dir / "rec.txt").size(), 100003u);
}

TEST_F(OutputFileTest, ALinkKeepsPointingAtTheNewFile) {
  ESTIRPE_SKIP_ON_WINDOWS("symbolic links that a program may make");
  std::ofstream(dir / "real.txt", std::ios::binary) << "old";
  fs::create_symlink("real.txt", dir / "link.txt");
  WriteFile(dir / "link.txt", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(Read(dir / "real.txt"), "new");
}

TEST_F(OutputFileTest, FailuresNameTheFileAndTheReason) {
  ESTIRPE_SKIP_ON_WINDOWS("/dev/full, nor POSIX names in its messages");
  const fs::path missing = dir / "no" / "out.txt";
  EXPECT_EQ(ErrorOf([&] { OutputFile file(missing); }),
            "cannot write " + missing.string() + ": No such file or directory");
  EXPECT_EQ(ErrorOf([&] { OutputFile::Check(missing); }),
            "cannot write " + missing.string() + ": No such file or directory");
  EXPECT_EQ(ErrorOf([&] { OutputFile file(dir); }),
            "cannot write " + dir.string() + ": Is a directory");
  EXPECT_EQ(ErrorOf([&] { WriteFile("/dev/full", "x"); }),
            "cannot write /dev/full: No space left on device");
  OutputFile full("/dev/full", OutputFile::Placement::kInPlace);
  full.Write("x");
  EXPECT_EQ(ErrorOf([&] { full.Finish(); }), "cannot write /dev/full: No space left on device");
  EXPECT_EQ(ErrorOf([&] { WriteFile(dir / "a\nb", "x"); }), "");
  EXPECT_EQ(ErrorOf([&] { WriteFile(dir / "no" / "a\x1B", "x"); }),
            "cannot write " + (dir / "no").string() + "/a\\x1B: No such file or directory");
}

TEST_F(OutputFileTest, DevicesAndPipesAreWrittenAsTheyAre) {
  ESTIRPE_SKIP_ON_WINDOWS("FIFOs");
  WriteFile("/dev/null", "nothing");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  const fs::path pipe = dir / "pipe";
  ASSERT_TRUE(estirpe::testing::MakeFifo(pipe));
  OutputFile::Check(pipe);  // does not wait for a reader
  OutputFile::Check("/dev/null");
  OutputFile::Check(dir / "new.txt");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});
}

TEST_F(OutputFileTest, NoTemporaryNameIsSeenAndALongNameNeedsNoLongerOne) {
  ESTIRPE_SKIP_ON_WINDOWS("file without a name (O_TMPFILE), nor 255-byte names under MAX_PATH");
  // 255 bytes, the longest name a folder takes: the file is made under no longer a name.
  const fs::path path = dir / (std::string(251, 'n') + ".wav");
  OutputFile file(path);
  file.Write(std::string(100000, 'x'));
  EXPECT_EQ(Names(), std::vector<std::string>{});  // nothing by any name until it is whole
  file.Finish();
  EXPECT_EQ(Names(), std::vector<std::string>{path.filename().string()});
}

TEST_F(OutputFileTest, AStreamsNameWritesIntoTheStreamAndIsAnErrorWhenItIsClosed) {
  ESTIRPE_SKIP_ON_WINDOWS("/dev/fd names for a program's streams");
  std::array<int, 2> pipe{};
  ASSERT_TRUE(estirpe::testing::MakePipe(pipe));
  const std::string name = "/dev/fd/" + std::to_string(pipe[1]);
  fs::create_symlink(name, dir / "to-stream");
  WriteFile(name, "one ");
  WriteFile(dir / "to-stream", "two");
  std::array<char, 16> got{};
  EXPECT_EQ(::read(pipe[0], got.data(), got.size()), 7);
  EXPECT_EQ(std::string(got.data(), 7), "one two");
  ::close(pipe[1]);
  ::close(pipe[0]);
  // Closed now: the names lead nowhere, and nothing is made in their place.
  for (const fs::path& closed : {fs::path(name), dir / "to-stream"}) {
    const std::string said = "cannot write " + closed.string() + ": Bad file descriptor";
    EXPECT_EQ(ErrorOf([&] { WriteFile(closed, "x"); }), said);
    EXPECT_EQ(ErrorOf([&] { OutputFile::Check(closed); }), said);
  }
  EXPECT_TRUE(fs::is_symlink(dir / "to-stream"));
  EXPECT_EQ(Names(), std::vector<std::string>{"to-stream"});
}

TEST_F(OutputFileTest, ALinkToNowhereMakesItsTargetAndAnythingButAFileIsNeverReplaced) {
  ESTIRPE_SKIP_ON_WINDOWS("symbolic links that a program may make, nor FIFOs");
  fs::create_symlink("made.txt", dir / "link.txt");
  WriteFile(dir / "link.txt", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(Read(dir / "made.txt"), "new");
  // A link into a folder where nothing can be made is the reason, not a file in the link's place.
  fs::create_symlink("/proc/self/nothing-here", dir / "dead.txt");
  EXPECT_NE(ErrorOf([&] { WriteFile(dir / "dead.txt", "x"); }), "");
  EXPECT_TRUE(fs::is_symlink(dir / "dead.txt"));
  fs::create_symlink("loop", dir / "loop");
  EXPECT_EQ(ErrorOf([&] { WriteFile(dir / "loop", "x"); }),
            "cannot write " + (dir / "loop").string() + ": Too many levels of symbolic links");
  // What stands at the name by the time the file is whole is looked at again.
  for (const char* other : {"link", "pipe"}) {
    const fs::path target = dir / (std::string(other) + "-target");
    int error = 0;
    system::Temporary temporary = system::MakeTemporary(dir, error);
    ASSERT_EQ(error, 0);
    if (std::string(other) == "link") {
      fs::create_symlink("made.txt", target);
    } else {
      ASSERT_TRUE(estirpe::testing::MakeFifo(target));
    }
    EXPECT_EQ(system::PutInPlace(temporary, target), EEXIST) << other;
    system::Discard(temporary);
  }
  EXPECT_EQ(Read(dir / "made.txt"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"dead.txt", "link-target", "link.txt", "loop",
                                               "made.txt", "pipe-target"}));
}

TEST_F(OutputFileTest, ANewFileTakesOnlyAFreeName) {
  EXPECT_TRUE(WriteNewFile(dir / "new.txt", "first"));
  EXPECT_FALSE(WriteNewFile(dir / "new.txt", "second"));
  EXPECT_EQ(Read(dir / "new.txt"), "first");
  OutputFile late(dir / "late.txt");
  late.Write("mine");
  std::ofstream(dir / "late.txt", std::ios::binary) << "theirs";  // another program was quicker
  EXPECT_FALSE(late.FinishIfFree());
  EXPECT_EQ(Read(dir / "late.txt"), "theirs");
  EXPECT_EQ(Names(), (std::vector<std::string>{"late.txt", "new.txt"}));
}

// A whole file whose name is taken at the last moment by what it may not replace (here a
// folder; on Windows also a file another program holds open) is kept beside it, under a free
// name of its own that the error gives, and nothing else there changes.
TEST_F(OutputFileTest, AFinishedFileThatCannotTakeItsNameIsKeptUnderOneOfItsOwn) {
  std::ofstream(dir / "ok.kept-1.wav", std::ios::binary) << "older";
  OutputFile file(dir / "ok.wav");
  file.Write("the whole run");
  fs::create_directory(dir / "ok.wav");
  const std::string said = ErrorOf([&] { file.Finish(); });
  EXPECT_EQ(said, "cannot write " + Utf8Of(dir / "ok.wav") +
                      ": File exists; what was written is kept in " +
                      Utf8Of(dir / "ok.kept-2.wav"));
  EXPECT_FALSE(file.Open());
  EXPECT_EQ(Read(dir / "ok.kept-2.wav"), "the whole run");
  EXPECT_EQ(Read(dir / "ok.kept-1.wav"), "older");
  EXPECT_EQ(Names(), (std::vector<std::string>{"ok.kept-1.wav", "ok.kept-2.wav", "ok.wav"}));
  // A name without an extension keeps it so.
  OutputFile bare(dir / "table");
  bare.Write("t");
  fs::create_directory(dir / "table");
  EXPECT_NE(ErrorOf([&] { bare.Finish(); }).find("kept in " + Utf8Of(dir / "table.kept-1")),
            std::string::npos);
  EXPECT_EQ(Read(dir / "table.kept-1"), "t");
}

// Windows will not replace a file that another program has open (here this one, as a reader
// does, sharing reading and writing): the move is tried again for a few seconds, then the
// whole new file is kept beside the old one, which stays as it was, and the error says where.
TEST_F(OutputFileTest, AFileHeldOpenAtTheEndKeepsWhatWasWrittenBesideIt) {
  if (!estirpe::testing::kWindows) GTEST_SKIP() << "POSIX replaces a file whoever has it open";
  std::ofstream(dir / "ok.wav", std::ios::binary) << "older";
  OutputFile file(dir / "ok.wav");
  file.Write("the whole run");
  std::string said;
  {
    const std::ifstream reader(dir / "ok.wav", std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    said = ErrorOf([&] { file.Finish(); });
  }
  EXPECT_EQ(said, "cannot write " + Utf8Of(dir / "ok.wav") +
                      ": another program has it open; what was written is kept in " +
                      Utf8Of(dir / "ok.kept-1.wav"));
  EXPECT_EQ(Read(dir / "ok.wav"), "older");
  EXPECT_EQ(Read(dir / "ok.kept-1.wav"), "the whole run");
  EXPECT_EQ(Names(), (std::vector<std::string>{"ok.kept-1.wav", "ok.wav"}));
}

}  // namespace
}  // namespace estirpe::host::files
