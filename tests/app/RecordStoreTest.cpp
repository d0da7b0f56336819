// The record file that several runs share: a new entry goes into the table the file holds
// when it is written, whoever wrote that, and nothing another run wrote is lost.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/RecordStore.h"
#include "host/files/OutputFile.h"
#include "shell/RecordFile.h"
#include "support/TempPath.h"

namespace estirpe::app {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Table(const std::string& places) {
  return "estirpe records 1\n" + places;
}

class RecordStoreTest : public ::testing::Test {
 protected:
  RecordStoreTest()
      : work(estirpe::testing::TempPath(
            "estirpe-store-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    fs::create_directories(work);
  }
  ~RecordStoreTest() override { fs::remove_all(work); }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path work;
};

TEST_F(RecordStoreTest, ANewEntryGoesIntoWhatTheFileHoldsNowByTheGamesRule) {
  struct Case {
    const char* what;
    std::string before;  // what another run left in the file; empty: no file
    std::int16_t score;
    const char* name;
    std::string after;
  };
  const std::string tens = Table("100 A\n50 B\n50 C\n10 D\n0 E\n0 F\n");
  const Case cases[] = {
      {"no file yet", "", 115, "ANA", Table("115 ANA\n0 \n0 \n0 \n0 \n0 \n")},
      {"equals stay above, the pushed-down pass their equals", tens, 70, "X",
       Table("100 A\n70 X\n50 C\n50 B\n10 D\n0 F\n")},
      {"an equal score lands below", tens, 50, "X", Table("100 A\n50 B\n50 C\n50 X\n10 D\n0 F\n")},
      {"the best", tens, 32767, "\x99\x9C", Table("32767 Ö£\n100 A\n50 C\n50 B\n10 D\n0 F\n")},
      // The other run's records are all higher: this one is out, and the file stays.
      {"no longer a record", Table("9 A\n9 B\n9 C\n9 D\n9 E\n9 F\n"), 9, "X",
       Table("9 A\n9 B\n9 C\n9 D\n9 E\n9 F\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = work / "r.txt";
    fs::remove(file);
    if (!c.before.empty()) std::ofstream(file, std::ios::binary) << c.before;
    RecordStore(file).Save({c.score, c.name});
    EXPECT_EQ(Slurp(file), c.after);
    EXPECT_EQ(Files(), std::vector<std::string>{"r.txt"}) << "nothing left beside it";
  }
}

TEST_F(RecordStoreTest, AFileThatIsNoLongerARecordFileIsLeftAsItIs) {
  const fs::path file = work / "r.txt";
  std::ofstream(file, std::ios::binary) << Table("9 A\nnine B\n");
  try {
    RecordStore(file).Save({10, "X"});
    ADD_FAILURE() << "written over";
  } catch (const host::files::OutputError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write " + file.string() +
                  ": it has changed into what is no record file, and is left as it is (" +
                  file.string() + ":3: bad score 'nine')");
  }
  EXPECT_EQ(Slurp(file), Table("9 A\nnine B\n"));
  // A pipe in its place is not waited on, at start or at a record.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_THROW(RecordStore(file).Save({10, "X"}), host::files::OutputError);
  EXPECT_THROW(RecordStore(file).Open(), shell::RecordFileError);
  EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(RecordStoreTest, WhatIsNoRecordFileIsRefusedAtOnceAtStart) {
  struct Case {
    fs::path file;
    std::string error;
  };
  const fs::path big = work / "big.txt";
  std::ofstream(big, std::ios::binary) << std::string(10 << 20, '7');
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: cannot read it: it is not a regular file"},
      {work, work.string() + ": cannot read it: it is a folder"},
      {big, big.string() + ": longer than 4096 bytes: not a record file"},
  };
  for (const Case& c : cases) {
    try {
      RecordStore(c.file).Open();
      ADD_FAILURE() << c.file << " accepted";
    } catch (const shell::RecordFileError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

// Six processes, each with its own record, save at the same moment, onto no file or onto one:
// every record is in the file afterwards, whoever wrote last.
TEST_F(RecordStoreTest, ProcessesSavingTogetherLoseNoRecord) {
  const fs::path file = work / "r.txt";
  constexpr int kRuns = 6;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    fs::remove(file);
    if (round % 2 == 1) std::ofstream(file, std::ios::binary) << Table("0 \n0 \n0 \n0 \n0 \n0 \n");
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; ++run) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(start[1]);
        char go = 0;
        static_cast<void>(::read(start[0], &go, 1));  // returns when the parent closes it
        int status = 0;
        try {
          RecordStore(file).Save({static_cast<std::int16_t>(10 + run), "P" + std::to_string(run)});
        } catch (...) {
          status = 1;
        }
        ::_exit(status);
      }
      children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Slurp(file), Table("15 P5\n14 P4\n13 P3\n12 P2\n11 P1\n10 P0\n"));
    EXPECT_EQ(Files(), std::vector<std::string>{"r.txt"});
  }
}

}  // namespace
}  // namespace estirpe::app
