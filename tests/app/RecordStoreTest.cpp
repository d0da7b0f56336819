// The record file that several runs share: a new entry goes into the table the file holds
// when it is written, whoever wrote that, and nothing another run wrote is lost.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/RecordStore.h"
#include "host/files/OutputFile.h"
#include "shell/RecordFile.h"
#include "support/Platform.h"
#include "support/Process.h"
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
  // A pipe in its place is not waited on, at start or at a record (Windows has no FIFOs).
  if (estirpe::testing::kWindows) return;
  fs::remove(file);
  ASSERT_TRUE(estirpe::testing::MakeFifo(file));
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
  const std::string device = estirpe::testing::kWindows ? "NUL" : "/dev/zero";
  const Case cases[] = {
      {device, device + ": cannot read it: it is not a regular file"},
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

// One of the runs below: this test program started again, it saves the record it is given
// once the go file appears. Skipped when the test program runs on its own.
TEST(RecordStoreRun, SavesItsRecordOnTheGo) {
  const char* file = std::getenv("ESTIRPE_SAVE_INTO");
  const char* score = std::getenv("ESTIRPE_SAVE_SCORE");
  const char* go = std::getenv("ESTIRPE_SAVE_ON");
  if (file == nullptr || score == nullptr || go == nullptr) GTEST_SKIP() << "started by the test";
  while (!fs::exists(go)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const int points = std::stoi(score);
  std::string name = "P";
  name += std::to_string(points - 10);
  RecordStore(file).Save({static_cast<std::int16_t>(points), name});
}

// Six processes, each with its own record, save at the same moment, onto no file or onto one:
// every record is in the file afterwards, whoever wrote last. Under Wine a process takes a
// third of a second to start, so there are fewer rounds there.
TEST_F(RecordStoreTest, ProcessesSavingTogetherLoseNoRecord) {
  const fs::path file = work / "r.txt";
  const fs::path go = work.parent_path() / (work.filename().string() + ".go");
  constexpr int kRuns = 6;
  const int rounds = estirpe::testing::kWindows ? 8 : 40;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove(file);
    fs::remove(go);
    if (round % 2 == 1) std::ofstream(file, std::ios::binary) << Table("0 \n0 \n0 \n0 \n0 \n0 \n");
    std::vector<std::unique_ptr<estirpe::testing::Running>> runs;
    for (int run = 0; run < kRuns; ++run) {
      estirpe::testing::Command command;
      command.arguments = {ESTIRPE_RECORD_STORE_TEST, "--gtest_filter=RecordStoreRun.*"};
      command.environment = {{"ESTIRPE_SAVE_INTO", file.string()},
                             {"ESTIRPE_SAVE_SCORE", std::to_string(10 + run)},
                             {"ESTIRPE_SAVE_ON", go.string()}};
      runs.push_back(std::make_unique<estirpe::testing::Running>(command));
    }
    std::ofstream(go, std::ios::binary) << "go";
    for (const auto& run : runs) {
      const estirpe::testing::Result result = run->Wait();
      EXPECT_EQ(result.status, 0) << result.out << result.err;
    }
    EXPECT_EQ(Slurp(file), Table("15 P5\n14 P4\n13 P3\n12 P2\n11 P1\n10 P0\n"));
    EXPECT_EQ(Files(), std::vector<std::string>{"r.txt"});
  }
  fs::remove(go);
}

}  // namespace
}  // namespace estirpe::app
