// The program as a whole, run as a separate process: its command line, exit status and
// reports, and the files a script makes it write.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Recording and replay, through the command line.

// A short game: into it from the menu, a walk, a swing of the club; the state dumped on the way.
std::string PlayedScript(const std::string& dumps) {
  return "wait 30\ndown 2\nwait 40\nup 2\nwait 5\nstate " + dumps + "1.json\ndown 25\nwait 12\n" +
         "down 57\nwait 1\nup 57\nwait 20\nup 25\nstate " + dumps + "2.json\ndown 30\nwait 9\n" +
         "up 30\nwait 30\nstate " + dumps + "3.json\n";
}

// The same script with its keys taken out: what a replay may look with.
std::string LookingScript(const std::string& script) {
  std::istringstream in(script);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("down ", 0) != 0 && line.rfind("up ", 0) != 0) kept += line + "\n";
  }
  return kept;
}

struct RecordLine {
  std::string text;
  std::int64_t at = -1;  // -1 for the header
};

std::vector<RecordLine> RecordLines(const std::string& recording) {
  std::vector<RecordLine> lines;
  std::istringstream in(recording);
  for (std::string line; std::getline(in, line);) {
    RecordLine record{line};
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0) {
      const std::size_t plus = line.find('+');
      record.at = std::stoll(line.substr(0, plus)) * 65536 + std::stoll(line.substr(plus + 1));
    }
    lines.push_back(record);
  }
  return lines;
}

std::string Joined(const std::vector<RecordLine>& lines) {
  std::string text;
  for (const RecordLine& line : lines) text += line.text + "\n";
  return text;
}

TEST_F(ProgramRunTest, AScriptedGameRecordedAndReplayedGivesTheSameStatesAtTheSameTicks) {
  const std::string script = PlayedScript(In("played"));
  const Result played = RunScript(script, "--record " + In("game.rec"));
  ASSERT_EQ(played.status, 0) << played.err;
  const std::string recording = Slurp(work / "game.rec");
  EXPECT_EQ(recording.rfind("estirpe-recording 1\nprogram ", 0), 0u) << recording;
  EXPECT_NE(recording.find("\nseed 1\n"), std::string::npos);
  EXPECT_NE(recording.find(" down 25\n"), std::string::npos);
  EXPECT_NE(recording.find(" sum "), std::string::npos);

  std::ofstream(work / "look.txt") << LookingScript(PlayedScript(In("replayed")));
  const Result replayed = Run("--headless --replay " + In("game.rec") + " --script " +
                              In("look.txt") + " --data " + data.Directory().string());
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(LastLine(replayed.out),
            "replay matches at tick " + LastLine(played.out).substr(sizeof("script done at tick")));
  for (const char* dump : {"1.json", "2.json", "3.json"}) {
    const std::string was = Slurp(work / ("played" + std::string(dump)));
    EXPECT_FALSE(was.empty()) << dump;
    EXPECT_EQ(Slurp(work / ("replayed" + std::string(dump))), was) << dump;
  }
  // Without a script the replay runs on its own, to the same end.
  EXPECT_EQ(
      LastLine(Run("--headless --replay " + In("game.rec") + " --data " + data.Directory().string())
                   .out),
      LastLine(replayed.out));
}

TEST_F(ProgramRunTest, AnEventMovedByATickFailsTheReplayAtTheFirstChecksumAfterIt) {
  ASSERT_EQ(RunScript(PlayedScript(In("d")), "--record " + In("game.rec")).status, 0);
  std::vector<RecordLine> lines = RecordLines(Slurp(work / "game.rec"));
  const auto moved = std::find_if(lines.begin(), lines.end(), [](const RecordLine& line) {
    return line.text.find(" down 25") != std::string::npos;
  });
  ASSERT_NE(moved, lines.end());
  RecordLine later = *moved;
  later.at += 65536;
  later.text = std::to_string(later.at / 65536) + later.text.substr(later.text.find('+'));
  lines.erase(moved);
  const auto after = std::find_if(lines.begin(), lines.end(),
                                  [&](const RecordLine& line) { return line.at > later.at; });
  const auto check = std::find_if(after, lines.end(), [](const RecordLine& line) {
    return line.text.find(" sum ") != std::string::npos;
  });
  ASSERT_NE(check, lines.end());
  const std::int64_t failsAt = check->at / 65536;
  lines.insert(after, later);
  std::ofstream(work / "moved.rec") << Joined(lines);

  const Result result =
      Run("--headless --replay " + In("moved.rec") + " --data " + data.Directory().string());
  EXPECT_EQ(result.status, 5) << result.err;
  EXPECT_NE(result.err.find("replay differs at tick " + std::to_string(failsAt) + ":"),
            std::string::npos)
      << result.err;
}

TEST_F(ProgramRunTest, RecordingsThatCannotBeReplayedHereAreRefusedBeforeAnythingRuns) {
  ASSERT_EQ(RunScript(PlayedScript(In("d")), "--record " + In("game.rec")).status, 0);
  const std::vector<RecordLine> lines = RecordLines(Slurp(work / "game.rec"));
  const auto replay = [&](const std::string& text, const fs::path& dataDirectory) {
    std::ofstream(work / "bad.rec") << text;
    return Run("--headless --replay " + In("bad.rec") + " --data " + dataDirectory.string());
  };
  std::vector<RecordLine> damaged = lines;
  damaged[12].text.replace(damaged[12].text.find(' '), 1, " jump ");
  std::vector<RecordLine> otherVersion = lines;
  otherVersion[0].text = "estirpe-recording 2";
  DataFixture otherData(name + "other");
  otherData.WriteFile("T1.CMP", DataFixture::Pack(DataFixture::Screen(0x33)));
  struct Case {
    const char* what;
    std::string text;
    const fs::path* data;
    const char* said;
  };
  const Case cases[] = {
      {"other data", Joined(lines), &otherData.Directory(), "made with other data files"},
      {"other version", Joined(otherVersion), &data.Directory(),
       "version 2 of the recording format; this program reads version 1"},
      {"damaged", Joined(damaged), &data.Directory(), "bad.rec line 13: "},
      {"not one", "hello\n", &data.Directory(), "is not a recording"},
  };
  for (const Case& c : cases) {
    const Result result = replay(c.text, *c.data);
    EXPECT_EQ(result.status, 3) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.what;
  }
  EXPECT_NE(replay(Joined(lines), otherData.Directory()).err.find("T1.CMP"), std::string::npos);

  // A replay's script only looks.
  std::ofstream(work / "keys.txt") << "wait 5\ndown 2\n";
  const Result keys = Run("--headless --replay " + In("game.rec") + " --script " + In("keys.txt") +
                          " --data " + data.Directory().string());
  EXPECT_NE(keys.status, 0);
  EXPECT_NE(keys.err.find("keys.txt line 2"), std::string::npos) << keys.err;
}

TEST_F(ProgramRunTest, ARecordingCutShortReplaysToItsEndAndSaysSo) {
  ASSERT_EQ(RunScript(PlayedScript(In("d")), "--record " + In("game.rec")).status, 0);
  std::vector<RecordLine> lines = RecordLines(Slurp(work / "game.rec"));
  lines.resize(lines.size() * 2 / 3);
  const std::int64_t lastAt = lines.back().at;
  // Killed while writing a line: the part written is left out.
  std::ofstream(work / "cut.rec") << Joined(lines) << "9999+0 dow";
  const Result result =
      Run("--headless --replay " + In("cut.rec") + " --data " + data.Directory().string());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LastLine(result.out), "replay matches up to tick " + std::to_string(lastAt / 65536) +
                                      ", where the recording was cut");
}

TEST_F(ProgramRunTest, AWholeGameRecordedInTheWindowStillReplays) {
  // Kept in the repository: any change to what the game does shows here first.
  const Result result = Run("--headless --replay " + std::string(ESTIRPE_WINDOW_GAME) + " --data " +
                            ESTIRPE_BUILT_DATA);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LastLine(result.out).rfind("replay matches at tick ", 0), 0u) << result.out;
}

}  // namespace
