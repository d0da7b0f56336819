// The program as a whole, run as a separate process: its command line, exit status and
// reports, and the files a script makes it write.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/DataFixture.h"

namespace {

namespace fs = std::filesystem;
using estirpe::testing::DataFixture;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ProgramRunTest : public ::testing::Test {
 protected:
  ProgramRunTest()
      : name(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        work(fs::temp_directory_path() /
             ("estirpe-app-" + name + "-" + std::to_string(::getpid()))),
        data(name) {
    fs::create_directories(work);
  }
  ~ProgramRunTest() override { fs::remove_all(work); }

  std::string In(const std::string& file) const { return (work / file).string(); }

  Result Run(const std::string& arguments) const {
    const std::string command =
        std::string(ESTIRPE_BINARY) + " " + arguments + " >" + In("stdout") + " 2>" + In("stderr");
    Result result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    result.out = Slurp(work / "stdout");
    result.err = Slurp(work / "stderr");
    return result;
  }
  Result RunScript(const std::string& script, const std::string& extra = "",
                   const fs::path& dataDirectory = {}) const {
    std::ofstream(work / "script.txt") << script;
    return Run("--headless --script " + In("script.txt") + " --data " +
               (dataDirectory.empty() ? data.Directory() : dataDirectory).string() + " " + extra);
  }

  std::string name;
  fs::path work;
  DataFixture data;
};

std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

TEST_F(ProgramRunTest, HelpAndVersionTellTheTruthAndUsageErrorsFail) {
  const Result help = Run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--data", "--fullscreen", "--scale", "--mute", "--renderer", "--seed",
                             "--wav", "--headless", "--script", "--sound-log", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(Run("--version").out.rfind("estirpe ", 0), 0u);
  EXPECT_NE(Run("--bogus").status, 0);
  EXPECT_NE(Run("--renderer opengl").status, 0);
  EXPECT_NE(Run("--headless").status, 0);  // a headless run needs its script
  EXPECT_NE(Run("--script x.txt").status, 0);
}

TEST_F(ProgramRunTest, EndsWithTheTickWhenTheScriptRunsOutOrTheProgramQuits) {
  const Result done = RunScript("wait 10\n");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(LastLine(done.out), "script done at tick 10");
  const Result quit = RunScript("wait 20\ndown ESC\nwait 100\n");
  EXPECT_EQ(quit.status, 0) << quit.err;
  EXPECT_EQ(LastLine(quit.out).rfind("quit at tick ", 0), 0u) << quit.out;
}

TEST_F(ProgramRunTest, EachMissingFileGivesItsReportAndAFailingStatus) {
  struct Case {
    const char* file;
    const char* reported;
  };
  for (const Case c : {Case{"TECLAINT.BIN", "TECLAINT.BIN"}, Case{"T3.CMP", ".\\T3.CMP"},
                       Case{"T2.CMP", ".\\T2.CMP"}, Case{"T1.CMP", ".\\T1.CMP"}}) {
    DataFixture partial(std::string(name) + c.file);
    partial.Remove(c.file);
    // The playfield is read only when a game starts.
    const Result result = RunScript("wait 30\ndown 2\nwait 40\n", "", partial.Directory());
    EXPECT_NE(result.status, 0) << c.file;
    EXPECT_NE(result.err.find(std::string(c.reported) + ": error 53 (File not found)"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST_F(ProgramRunTest, BadFilesAreReportedNeverCrash) {
  struct Case {
    const char* file;
    std::vector<std::uint8_t> bytes;  // whole file
    int status;                       // 0: the program runs on
    const char* reported;
  };
  std::vector<std::uint8_t> tooLong = {0xFD, 0, 0, 0, 0, 0x01, 0x4E};  // N = 19969
  tooLong.resize(7 + 19969, 0x7F);
  std::vector<std::uint8_t> neverEnds = {0xFD, 0, 0, 0, 0, 0x00, 0x4E};  // literal runs only
  neverEnds.resize(7 + 19968, 0x7F);
  const Case cases[] = {
      {"T3.CMP", {0xFE, 0, 0, 0, 0, 0, 0}, 1, "error 54 (Bad file mode)"},
      {"TECLAINT.BIN", {0xFD, 0, 0, 0, 0, 0x01, 0x01}, 1, "runs past its area"},
      {"T2.CMP", tooLong, 1, "runs past its area"},
      {"T2.CMP", {}, 1, "error 54"},
      {"T2.CMP", {0xFD, 0, 0}, 0, ""},  // a short header loads nothing
      {"T2.CMP", neverEnds, 0, ""},
      {"T3.CMP", neverEnds, 0, ""},
  };
  for (const Case& c : cases) {
    DataFixture broken(name);
    broken.WriteRaw(c.file, c.bytes);
    const Result result = RunScript("wait 40\n", "", broken.Directory());
    EXPECT_EQ(result.status, c.status) << c.file << " " << result.err;
    EXPECT_NE(result.err.find(c.reported), std::string::npos) << c.file << " " << result.err;
  }
}

TEST_F(ProgramRunTest, BadScriptsAreRefusedNamingTheLine) {
  const Result unknown = RunScript("wait 1\nfly away\n");
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.err.find("script.txt:2: unknown command 'fly'"), std::string::npos)
      << unknown.err;
  const Result key = RunScript("down NOPE\n");
  EXPECT_NE(key.err.find("script.txt:1: unknown key 'NOPE'"), std::string::npos) << key.err;
}

std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 24 |
                                      static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                      static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                      static_cast<unsigned char>(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST_F(ProgramRunTest, ShotsTextAndStateShowTheProgramAsItIs) {
  const Result result =
      RunScript("wait 30\nshot " + In("menu.png") + "\ntext " + In("t.txt") + "\nstate " +
                In("s.json") + "\nwait 1\ntext " + In("t.txt") + "\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(PngSize(Slurp(work / "menu.png")), (std::pair<std::uint32_t, std::uint32_t>{320, 200}));
  std::istringstream text(Slurp(work / "t.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u + 1 + 25 + 1);
  EXPECT_EQ(lines[25], "--");
  EXPECT_EQ(lines[0].size(), 40u);  // in graphics mode, one character a cell
  EXPECT_EQ(lines[26], lines[0]);   // appended, not overwritten
  const std::string state = Slurp(work / "s.json");
  for (const char* field : {"\"screen\": \"menu\"", "\"videoMode\": 4",
                            "\"keyAddr\": [65296, 65310, 65304, 65305, 65337, 65339]",
                            "\"recordScore\": [0, 0, 0, 0, 0, 0]", "\"women\": 0",
                            "\"playerRow\": 0", "\"womanCol\": 0"}) {
    EXPECT_NE(state.find(field), std::string::npos) << field << "\n" << state;
  }
}

TEST_F(ProgramRunTest, SoundLogAndWavRecordTheMenuTune) {
  const Result result =
      RunScript("wait 91\n", "--sound-log " + In("sound.log") + " --wav " + In("tune.wav"));
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream log(Slurp(work / "sound.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u);
  std::istringstream first(lines[0]);
  long start = -1;
  std::string hz;
  int sound = 0, silent = 0;
  first >> start >> hz >> sound >> silent;
  EXPECT_EQ(hz, "264.0");
  EXPECT_EQ(sound, 82);
  EXPECT_EQ(silent, 11);
  EXPECT_LT(start, 5);
  const std::string wav = Slurp(work / "tune.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // 91 ticks of 16-bit mono at 44100 Hz: about 5 s.
  EXPECT_NEAR(static_cast<double>(wav.size() - 44) / 2 / 44100, 91 / 18.2065, 0.05);
}

}  // namespace
