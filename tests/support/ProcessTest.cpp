// The tests' own way of starting a program, on a probe that shows what it was given: arguments
// that no shell or quoting may change, the folder, the environment, the standard streams and how
// it ended.

#include "support/Platform.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "support/TempPath.h"

namespace estirpe::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs to the end (Test's own Run hides the runner's inside a fixture).
Result Start(const Command& command) {
  return Run(command);
}

Command Probe(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ESTIRPE_PROBE);
  return Command{arguments, {}, {}, {}, {}, {}, {}};
}

class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest() : work(TempPath("estirpe-process")) { fs::create_directories(work); }
  ~ProcessTest() override { fs::remove_all(work); }

  fs::path work;
};

TEST_F(ProcessTest, ArgumentsArriveAsTheyWereGiven) {
  const std::vector<std::string> arguments = {
      "",        "two words", "a\"quote\"", "back\\slash", "ends\\",  "\\\"",
      "\\\\\"x", "tab\there", "line\nnext", "ñandú ÿ",     "$HOME*?", "&|<>;'`()"};
  std::vector<std::string> given = {"arguments"};
  given.insert(given.end(), arguments.begin(), arguments.end());
  const Result result = Start(Probe(given));
  EXPECT_EQ(result.status, 0) << result.err;
  std::string expected;
  for (const std::string& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(result.out, expected);
}

TEST_F(ProcessTest, TheFolderAndTheEnvironmentAreTheOnesAsked) {
  fs::create_directory(work / "inside");
  Command folder = Probe({"folder"});
  folder.folder = work / "inside";
  const Result where = Start(folder);
  ASSERT_EQ(where.status, 0) << where.err;
  EXPECT_TRUE(fs::equivalent(where.out.substr(0, where.out.size() - 1), work / "inside"))
      << where.out;

  struct Case {
    std::string name;
    std::optional<std::string> value;
    std::string shown;
  };
  const Case cases[] = {
      {"ESTIRPE_PROBE_VALUE", "a b=c", "a b=c\n"},
      {"ESTIRPE_PROBE_EMPTY", "", "\n"},
      {"PATH", std::nullopt, "(unset)\n"},  // one this process surely has
  };
  for (const Case& c : cases) {
    Command variable = Probe({"variable", c.name});
    variable.environment = {{c.name, c.value}};
    EXPECT_EQ(Start(variable).out, c.shown) << c.name;
  }
  // Untouched, a variable passes as it is.
  EXPECT_NE(Start(Probe({"variable", "PATH"})).out, "(unset)\n");
}

TEST_F(ProcessTest, StandardInputReadsWhatWasGivenAndEndsUnlessEndless) {
  const std::string bytes = std::string("first\r\nsecond\0third\n", 20) + std::string(200000, 'x');
  std::ofstream(work / "in", std::ios::binary) << bytes;
  Command piped = Probe({"echo"});
  piped.in = Input::Bytes(bytes);
  EXPECT_EQ(Start(piped).out, bytes);
  Command file = Probe({"echo"});
  file.in = Input::FromFile(work / "in");
  EXPECT_EQ(Start(file).out, bytes);
  EXPECT_EQ(Start(Probe({"echo"})).out, "");
  // The program reads a part and ends: the writing stops with it.
  Command endless = Probe({"read", "100000"});
  endless.in = Input::Endless("abc");
  const Result part = Start(endless);
  EXPECT_EQ(part.status, 0);
  std::string expected;
  while (expected.size() < 100000) expected += "abc";
  EXPECT_EQ(part.out, expected.substr(0, 100000));
  // Given more than it reads, and ended before reading it all.
  Command unread = Probe({"exit", "0", "", ""});
  unread.in = Input::Bytes(std::string(1 << 20, 'y'));
  EXPECT_EQ(Start(unread).status, 0);
}

TEST_F(ProcessTest, OutputAndErrorGoWhereAskedAndTheExitStatusComesBack) {
  const Result captured = Start(Probe({"exit", "3", "out", "err"}));
  EXPECT_EQ(captured.status, 3);
  EXPECT_EQ(captured.signal, 0);
  EXPECT_EQ(captured.out, "out");
  EXPECT_EQ(captured.err, "err");
  Command together = Probe({"exit", "0", "out", "err"});
  together.err = Output::SameAsOut();
  EXPECT_EQ(Start(together).out, "outerr");
  std::ofstream(work / "o", std::ios::binary) << "old and longer";
  Command files = Probe({"exit", "255", "out", "err"});
  files.out = Output::ToFile(work / "o");
  files.err = Output::ToFile(work / "e");
  const Result filed = Start(files);
  EXPECT_EQ(filed.status, 255);
  EXPECT_EQ(filed.out + filed.err, "");
  EXPECT_EQ(Slurp(work / "o"), "out");
  EXPECT_EQ(Slurp(work / "e"), "err");
  Command discarded = Probe({"exit", "0", "out", "err"});
  discarded.out = Output::Discarded();
  discarded.err = Output::Discarded();
  const Result gone = Start(discarded);
  EXPECT_EQ(gone.out + gone.err, "");
}

TEST_F(ProcessTest, ARunningProgramIsWaitedForAndEndedWithItsOwner) {
  const auto started = std::chrono::steady_clock::now();
  {
    Running left(Probe({"sleep"}));
    EXPECT_FALSE(left.Wait(50ms));
  }
  // Far less than the probe's sleep, on any machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5min) << "waited for the sleep to end";
  Running quick(Probe({"exit", "7", "", ""}));
  const std::optional<Result> ended = quick.Wait(5min);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 7);
}

TEST_F(ProcessTest, ASignalledProgramEndsByThatSignal) {
  ESTIRPE_SKIP_ON_WINDOWS("signals to send a program");
  Running signalled(Probe({"sleep"}));
  signalled.Signal(SIGTERM);
  const std::optional<Result> ended = signalled.Wait(5min);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->signal, SIGTERM);
  EXPECT_EQ(ended->status, 128 + SIGTERM);
}

TEST_F(ProcessTest, AProgramThatIsNotThereIsAnErrorAndNotFoundOnThePath) {
  EXPECT_THROW(Start(Command{{(work / "none").string()}, {}, {}, {}, {}, {}, {}}),
               std::system_error);
  EXPECT_THROW(Start(Command{{"estirpe-no-such-program"}, {}, {}, {}, {}, {}, {}}),
               std::system_error);
  EXPECT_FALSE(FindOnPath("estirpe-no-such-program"));
  EXPECT_EQ(FindOnPath(ESTIRPE_PROBE), fs::path(ESTIRPE_PROBE));
}

}  // namespace
}  // namespace estirpe::testing
