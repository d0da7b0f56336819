// The program as a whole, run as a separate process: its command line, exit status and
// reports, and the files a script makes it write.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/DataFixture.h"
#include "support/Platform.h"
#include "support/Process.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;
using estirpe::testing::Command;
using estirpe::testing::DataFixture;
using estirpe::testing::Input;
using estirpe::testing::Output;
using estirpe::testing::Result;
using estirpe::testing::Running;
using Arguments = std::vector<std::string>;
// A change to the command before it runs: its environment, its input, its folder.
using Tweak = std::function<void(Command&)>;

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Arguments Then(Arguments first, const Arguments& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

class ProgramRunTest : public ::testing::Test {
 protected:
  ProgramRunTest()
      : name(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        work(estirpe::testing::TempPath("estirpe-app-" + name)),
        data(name) {
    fs::create_directories(work);
  }
  // Under Wine a file of the run may still be held for a moment after the program ended (seen
  // after a run in the window): what is left then stays in the temporary folder, rather than
  // ending the test program.
  ~ProgramRunTest() override {
    std::error_code ignored;
    fs::remove_all(work, ignored);
  }

  std::string In(const std::string& file) const { return (work / file).string(); }

  // Runs the program in the test's folder, its output and error into files there, with the
  // command changed first by `tweak` if given.
  Result Run(const Arguments& arguments, const Tweak& tweak = {}) const {
    Command command{Then({ESTIRPE_BINARY}, arguments), work, {}, {}, {}, {}, {}};
    command.out = Output::ToFile(work / "stdout");
    command.err = Output::ToFile(work / "stderr");
    if (tweak) tweak(command);
    Result result = estirpe::testing::Run(command);
    result.out = Slurp(work / "stdout");
    result.err = Slurp(work / "stderr");
    return result;
  }
  Result RunScript(const std::string& script, const Arguments& extra = {},
                   const fs::path& dataDirectory = {}) const {
    std::ofstream(work / "script.txt", std::ios::binary) << script;
    return Run(Then({"--headless", "--script", In("script.txt"), "--data",
                     (dataDirectory.empty() ? data.Directory() : dataDirectory).string()},
                    extra));
  }
  Arguments WithData(Arguments arguments) const {
    arguments.insert(arguments.end(), {"--data", data.Directory().string()});
    return arguments;
  }

  std::string name;
  fs::path work;
  DataFixture data;
};

// The arguments as a message shows them.
std::string Shown(const Arguments& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) {
    shown += (shown.empty() ? "" : " ") + (argument.empty() ? "''" : argument);
  }
  return shown;
}

Tweak Environment(const std::map<std::string, std::optional<std::string>>& changes) {
  return [changes](Command& command) { command.environment = changes; };
}

Tweak Piped(const std::string& bytes) {
  return [bytes](Command& command) { command.in = Input::Bytes(bytes); };
}

Tweak InFolder(const fs::path& folder) {
  return [folder](Command& command) { command.folder = folder; };
}

// POSIX: the program started by a shell that first sets a limit or a signal's action for it.
Tweak Under(const std::string& setup) {
  return [setup](Command& command) {
    command.arguments.insert(command.arguments.begin(),
                             {"/bin/sh", "-c", setup + R"( && exec "$0" "$@")"});
  };
}

std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

// Options.

TEST_F(ProgramRunTest, HelpAndVersionTellTheTruthAndUsageErrorsFail) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--data", "--fullscreen", "--scale", "--mute", "--renderer", "--seed", "--wav", "--records",
        "--headless", "--script", "--sound-log", "--video", "--video-scale", "--video-fps",
        "--from", "--to", "--version", "Exit status: 0 done; 1 a data file"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("estirpe ", 0), 0u);
}

// The kept game's replay taken over at `tick` by a script.
Arguments TakingOver(const std::string& tick) {
  return {"--headless", "--replay",         ESTIRPE_WINDOW_GAME,
          "--data",     ESTIRPE_BUILT_DATA, "--take-over",
          tick,         "--script",         estirpe::testing::kNullDevice};
}

TEST_F(ProgramRunTest, EveryCommandLineErrorHasTheUsageStatusAndSaysWhy) {
  struct Case {
    Arguments arguments;
    std::string said;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--headless"}, "--script"},  // a headless run needs its script
      {{"--script", "x.txt"}, "--headless"},
      {{"--scale"}, "--scale"},
      {{"--scale", "abc"}, "--scale: 'abc' is not a whole number from 1 to 16"},
      {{"--scale", "17"}, "--scale: '17' is not from 1 to 16"},
      {{"--scale", "0x3"}, "--scale: '0x3' is not a whole number"},
      {{"--headless", "--fullscreen", "--script", "x"}, "--fullscreen"},
      {{"--renderer", "opengl"}, "--renderer"},
      {{"--headless", "--renderer", "gpu", "--script", "x"}, "--renderer"},
      {{"--data", "/no/such/dir"}, "--data"},
      {{"--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
      {{"--seed", ""}, "--seed: '' is not a whole number"},
      {{"--seed", " 5"}, "--seed: ' 5' is not a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not from 0 to"},
      // An empty name is no file: not the current folder, and not a run without the file.
      {{"--headless", "--script", "x", "--record", ""}, "--record: the file name is empty"},
      {{"--headless", "--script", "x", "--wav", ""}, "--wav: the file name is empty"},
      {{"--headless", "--script", "x", "--sound-log", ""}, "--sound-log: the file name is empty"},
      {{"--headless", "--script", "x", "--records", ""}, "--records: the file name is empty"},
      {{"--replay", ""}, "--replay: the file name is empty"},
      {{"--headless", "--script", ""}, "--script: the file name is empty"},
      // A tick to take a replay over at: a whole number, and one the recording reaches.
      {TakingOver("abc"), "--take-over: 'abc' is not a whole number from 0 to 1099511627776"},
      {TakingOver("-1"), "--take-over: '-1' is not a whole number"},
      {TakingOver("0x10"), "--take-over: '0x10' is not a whole number"},
      {TakingOver(" 5"), "--take-over: ' 5' is not a whole number"},
      {TakingOver(""), "--take-over: '' is not a whole number"},
      {TakingOver("1e3"), "--take-over: '1e3' is not a whole number"},
      // 2^47 and 2^64 ticks: once counted in cycles, they would have wrapped round to 0.
      {TakingOver("140737488355328"), "--take-over: '140737488355328' is not from 0 to"},
      {TakingOver("18446744073709551616"), "--take-over: '18446744073709551616' is not from"},
      // What was given is quoted up to 40 characters.
      {TakingOver(std::string(1000, '9')),
       "--take-over: '" + std::string(40, '9') + "'... is not from 0 to 1099511627776\n"},
      {TakingOver("701"),
       "--take-over: tick 701 is past the end of " ESTIRPE_WINDOW_GAME " (tick 700)"},
      {TakingOver("1099511627776"), "--take-over: tick 1099511627776 is past the end of"},
      {{"--take-over", "5"}, "--take-over requires --"},
      {Arguments(3, "a"), "The following arguments were not expected: a a a"},
  };
  for (const Case& c : cases) {
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, 2) << Shown(c.arguments) << "\n" << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << Shown(c.arguments) << "\n"
                                                          << result.err;
    // One line, the program's, whoever found the error.
    EXPECT_EQ(result.err.rfind("estirpe: ", 0), 0u) << Shown(c.arguments) << "\n" << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
        << Shown(c.arguments) << "\n"
        << result.err;
    EXPECT_EQ(result.out, "") << Shown(c.arguments);
  }
  // Up to its very last tick, the recording's game is there to take over.
  const Result last = Run(TakingOver("700"));
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.out, "replay taken over at tick 700\nscript done at tick 700\n");
  const Result largest = RunScript("wait 1\n", {"--seed", "18446744073709551615"});
  EXPECT_EQ(largest.status, 0) << largest.err;
}

TEST_F(ProgramRunTest, AWindowThatCannotOpenIsStatusSix) {
  const Result result =
      Run(WithData({}), Environment({{"DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}}));
  EXPECT_EQ(result.status, 6) << result.err;
  EXPECT_NE(result.err.find("estirpe: "), std::string::npos) << result.err;
}

// Scripts.

TEST_F(ProgramRunTest, EndsWithTheTickWhenTheScriptRunsOutOrTheProgramQuits) {
  const Result done = RunScript("wait 10\n");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(LastLine(done.out), "script done at tick 10");
  const Result quit = RunScript("wait 20\ndown ESC\nwait 100\n");
  EXPECT_EQ(quit.status, 0) << quit.err;
  EXPECT_EQ(LastLine(quit.out).rfind("quit at tick ", 0), 0u) << quit.out;
}

// Data files.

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
    const Result result = RunScript("wait 30\ndown 1\nwait 40\n", {}, partial.Directory());
    EXPECT_EQ(result.status, 1) << c.file;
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
    const Result result = RunScript("wait 40\n", {}, broken.Directory());
    EXPECT_EQ(result.status, c.status) << c.file << " " << result.err;
    EXPECT_NE(result.err.find(c.reported), std::string::npos) << c.file << " " << result.err;
  }
}

TEST_F(ProgramRunTest, APipeOrADeviceInPlaceOfADataFileIsRefusedAtOnce) {
  ESTIRPE_SKIP_ON_WINDOWS("FIFOs, nor /dev/zero to link to");
  DataFixture odd(name + "odd");
  odd.Remove("T3.CMP");
  ASSERT_TRUE(estirpe::testing::MakeFifo(odd.Directory() / "T3.CMP"));
  odd.Remove("T2.CMP");
  fs::create_symlink("/dev/zero", odd.Directory() / "T2.CMP");
  const Result pipe = RunScript("wait 40\n", {}, odd.Directory());
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.err,
            "estirpe: .\\T3.CMP: error 75 (Path/File access error): it is a named pipe\n");
  odd.Remove("T3.CMP");
  fs::copy_file(data.Directory() / "T3.CMP", odd.Directory() / "T3.CMP");
  const Result device = RunScript("wait 40\n", {}, odd.Directory());
  EXPECT_EQ(device.status, 1);
  EXPECT_EQ(device.err, "estirpe: .\\T2.CMP: error 75 (Path/File access error): it is a device\n");
}

TEST_F(ProgramRunTest, BadScriptsAreRefusedNamingTheLine) {
  const Result unknown = RunScript("wait 1\nfly away\n");
  EXPECT_EQ(unknown.status, 3);
  EXPECT_NE(unknown.err.find("script.txt:2: unknown command 'fly'"), std::string::npos)
      << unknown.err;
  const Result key = RunScript("down NOPE\n");
  EXPECT_EQ(key.status, 3);
  EXPECT_NE(key.err.find("script.txt:1: unknown key 'NOPE'"), std::string::npos) << key.err;
  const Result nul = RunScript(std::string("wait 1\nshot a\0b.png\n", 20));
  EXPECT_EQ(nul.status, 3);
  EXPECT_NE(nul.err.find("script.txt:2: a NUL byte at column 7"), std::string::npos) << nul.err;
  EXPECT_FALSE(fs::exists("a"));
}

TEST_F(ProgramRunTest, InputsThatCannotBeReadAreStatusThreeAndAPipeWillDo) {
  const Result missing = Run(WithData({"--headless", "--script", In("none.txt")}));
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("cannot read script " + In("none.txt") + ": No such file"),
            std::string::npos)
      << missing.err;
  const Result replay = Run(WithData({"--headless", "--replay", In("none.rec")}));
  EXPECT_EQ(replay.status, 3);
  EXPECT_NE(replay.err.find("cannot read the recording " + In("none.rec") + ": No such file"),
            std::string::npos)
      << replay.err;
  const Result folder = Run(WithData({"--headless", "--script", work.string()}));
  EXPECT_EQ(folder.status, 3);
  EXPECT_NE(folder.err.find(": Is a directory"), std::string::npos) << folder.err;
  const Result replayFolder = Run(WithData({"--headless", "--replay", work.string()}));
  EXPECT_EQ(replayFolder.status, 3);
  EXPECT_EQ(replayFolder.err,
            "estirpe: cannot read the recording " + work.string() + ": Is a directory\n");
  // Read twice, the second time from the copy kept of the pipe: the shot is checked first.
  if (estirpe::testing::kWindows) return;  // Windows has no /dev/stdin to name a pipe by
  const Result piped = Run(WithData({"--headless", "--script", "/dev/stdin"}),
                           Piped("WAIT 7 # ticks\rshot piped.png\n"));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(LastLine(piped.out), "script done at tick 7");
  EXPECT_TRUE(fs::exists(work / "piped.png"));
  const Result pipedOut = Run(WithData({"--headless", "--script", "/dev/stdin"}),
                              Piped("wait 7\nshot " + In("no/such.png") + "\n"));
  EXPECT_EQ(pipedOut.status, 4) << pipedOut.err;
  EXPECT_EQ(pipedOut.out, "");
}

TEST_F(ProgramRunTest, InputsWithoutEndAreRefusedAtOnceNamingTheLine) {
  ESTIRPE_SKIP_ON_WINDOWS("ulimit to hold the program to a bounded memory");
  // With little memory to take: reading either to its end would fail, not pass. (The address
  // sanitizer reserves terabytes of address space at start, so there it runs without.)
#ifdef __SANITIZE_ADDRESS__
  const Tweak limit = [](Command&) {};
#else
  const Tweak limit = Under("ulimit -v 400000");
#endif
  const Result script = Run(WithData({"--headless", "--script", "/dev/zero"}), limit);
  EXPECT_EQ(script.status, 3);
  EXPECT_EQ(script.err, "estirpe: /dev/zero:1: the line is longer than 65536 bytes\n");
  const Result recording = Run(WithData({"--headless", "--replay", "/dev/zero"}), limit);
  EXPECT_EQ(recording.status, 3);
  EXPECT_EQ(recording.err, "estirpe: /dev/zero line 1: the line is longer than 8192 bytes\n");
  const Result endless =
      Run(WithData({"--headless", "--script", "/dev/stdin"}), [&](Command& command) {
        limit(command);
        command.in = Input::Endless("wait 1 # ");
      });
  EXPECT_EQ(endless.status, 3);
  EXPECT_EQ(endless.err, "estirpe: /dev/stdin:1: the line is longer than 65536 bytes\n");
  EXPECT_EQ(endless.out, "");
}

TEST_F(ProgramRunTest, ADigitInAScriptIsTheDigitKey) {
  // 1 in the menu starts a game: its playfield is read only then.
  DataFixture partial(name + "T1");
  partial.Remove("T1.CMP");
  const Result result = RunScript("wait 30\ndown 1  # play\nwait 40\n", {}, partial.Directory());
  EXPECT_EQ(result.status, 1) << result.out;
  EXPECT_NE(result.err.find(".\\T1.CMP: error 53"), std::string::npos) << result.err;
}

// Outputs.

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
      RunScript("wait 91\n", {"--sound-log", In("sound.log"), "--wav", In("tune.wav")});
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

TEST_F(ProgramRunTest, WithoutDataTheCurrentFolderServesWhenItHoldsAllFourFiles) {
  // The player's own files, in lower case; a broken T3.CMP shows which files were read.
  const fs::path own = work / "own";
  fs::create_directories(own);
  for (const char* file : {"T1.CMP", "T2.CMP", "T3.CMP", "TECLAINT.BIN"}) {
    std::string lower(file);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    fs::copy_file(data.Directory() / file, own / lower);
  }
  std::ofstream(own / "t3.cmp", std::ios::binary) << std::string("\xFE\0\0\0\0\0\0", 7);
  std::ofstream(work / "script.txt", std::ios::binary) << "wait 40\n";
  const Arguments arguments = {"--headless", "--script", In("script.txt")};
  const Result owned = Run(arguments, InFolder(own));
  EXPECT_EQ(owned.status, 1);
  EXPECT_NE(owned.err.find("T3.CMP: error 54"), std::string::npos) << owned.err;
  // With one of the four missing (or a folder in its place), the built data plays.
  fs::remove(own / "t1.cmp");
  fs::create_directory(own / "T1.CMP");
  const Result built = Run(arguments, InFolder(own));
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(LastLine(built.out), "script done at tick 40");
}

TEST_F(ProgramRunTest, ARecordFileIsReadAtStartAndLeftAloneWithoutANewRecord) {
  const std::string table = "estirpe records 1\n300 ÑANDU\n20 \n0\n0\n0\n0\n";
  std::ofstream(work / "r.txt", std::ios::binary) << table;
  const Result result = RunScript("wait 30\nstate " + In("s.json") + "\n", {"--records", "r.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string state = Slurp(work / "s.json");
  EXPECT_NE(state.find("\"recordScore\": [300, 20, 0, 0, 0, 0]"), std::string::npos) << state;
  EXPECT_NE(state.find("\"ÑANDU\""), std::string::npos) << state;
  EXPECT_EQ(Slurp(work / "r.txt"), table);
  // A missing file starts the usual table, and nothing is written until a record is made.
  const Result fresh = RunScript("wait 30\nstate " + In("s.json") + "\n", {"--records", "new.txt"});
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE(Slurp(work / "s.json").find("\"recordScore\": [0, 0, 0, 0, 0, 0]"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 5)
      << "script.txt, stdout, stderr, s.json and r.txt only";
}

TEST_F(ProgramRunTest, ADamagedOrUnwritableRecordFileStopsTheProgramBeforeItShowsAnything) {
  const std::string damaged = "estirpe records 1\n300 ANA\nmucho PEPE\n";
  std::ofstream(work / "r.txt", std::ios::binary) << damaged;
  const std::string script = "wait 30\nshot " + In("shot.png") + "\n";
  const Result bad = RunScript(script, {"--records", "r.txt"});
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(bad.err, "estirpe: r.txt:3: bad score 'mucho'\n");
  EXPECT_EQ(Slurp(work / "r.txt"), damaged);
  fs::create_directory(work / "folder");
  const Result folder = RunScript(script, {"--records", "folder"});
  EXPECT_EQ(folder.status, 3);
  EXPECT_NE(folder.err.find("estirpe: folder: cannot read it"), std::string::npos) << folder.err;
  // A folder that does not exist cannot take the file.
  const Result unwritable = RunScript(script, {"--records", "nowhere/r.txt"});
  EXPECT_EQ(unwritable.status, 4);
  EXPECT_NE(unwritable.err.find("estirpe: cannot write nowhere/r.txt: "), std::string::npos)
      << unwritable.err;
  // What cannot be a record file is refused at once, and the report quotes little of it.
  const Result device = RunScript(script, {"--records", "/dev/zero"});
  EXPECT_EQ(device.status, 3);
  EXPECT_EQ(device.err, "estirpe: /dev/zero: cannot read it: it is not a regular file\n");
  std::ofstream(work / "long.txt", std::ios::binary) << "estirpe records 1\n"
                                                     << std::string(200, '\x1B') << "\n";
  const Result longLine = RunScript(script, {"--records", "long.txt"});
  EXPECT_EQ(longLine.status, 3);
  EXPECT_EQ(longLine.err, "estirpe: long.txt:2: the line is longer than 64 bytes\n");
  // A replay's game is in the file already: it is not entered again.
  std::ofstream(work / "game.rec", std::ios::binary) << "estirpe-recording 1\n";
  const Result replay = Run({"--headless", "--replay", "game.rec", "--records", "r.txt"});
  EXPECT_NE(replay.status, 0);
  EXPECT_NE(replay.err.find("--records excludes --replay"), std::string::npos) << replay.err;
  for (const Result& result : {bad, folder, unwritable, device, longLine, replay}) {
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(work / "shot.png"));
}

// A game in the window keeps its table by default in the user's data folder, or beside a
// program carried with portable.txt; a damaged table there is refused as any record file is,
// which shows where it was looked for. The window cannot open here (status 6), after the table.
TEST_F(ProgramRunTest, AGameInTheWindowKeepsItsTableInTheUsersDataFolder) {
  if (estirpe::testing::kWindows) GTEST_SKIP() << "Windows' place is tried under Wine";
  const std::string damaged = "estirpe records 1\n300 ANA\nmucho PEPE\n";
  const auto put = [&](const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << damaged;
  };
  const fs::path xdg = work / "xdg";
  const fs::path home = work / "home";
  put(xdg / "estirpe/records.txt");
  put(home / ".local/share/estirpe/records.txt");
  struct Case {
    const char* what;
    std::optional<std::string> xdgDataHome;
    Arguments extra;
    int status;
    std::string said;  // the start of the error's line
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", xdg.string(), {}, 3, "estirpe: " + (xdg / "estirpe/records.txt").string()},
      {"no XDG_DATA_HOME",
       std::nullopt,
       {},
       3,
       "estirpe: " + (home / ".local/share/estirpe/records.txt").string()},
      // A relative XDG_DATA_HOME is not to be used.
      {"a relative XDG_DATA_HOME",
       "xdg",
       {},
       3,
       "estirpe: " + (home / ".local/share/estirpe/records.txt").string()},
      {"--no-records", xdg.string(), {"--no-records"}, 6, "estirpe: "},
      {"--records", xdg.string(), {"--records", In("other.txt")}, 6, "estirpe: "},
  };
  for (const Case& c : cases) {
    const Result result = Run(WithData(c.extra), Environment({{"DISPLAY", ""},
                                                              {"SDL_VIDEODRIVER", "x11"},
                                                              {"HOME", home.string()},
                                                              {"XDG_DATA_HOME", c.xdgDataHome}}));
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    EXPECT_EQ(result.err.rfind(c.said, 0), 0U) << c.what << ": " << result.err;
    if (c.status == 3) {
      EXPECT_NE(result.err.find(":3: bad score 'mucho'"), std::string::npos) << result.err;
    }
  }
  // A headless run keeps no table but one it names.
  std::ofstream(work / "script.txt", std::ios::binary) << "wait 1\n";
  const Result headless = Run(WithData({"--headless", "--script", In("script.txt")}),
                              Environment({{"XDG_DATA_HOME", xdg.string()}}));
  EXPECT_EQ(headless.status, 0) << headless.err;
  // A folder not there yet is made, and nothing is written in it until a record is made.
  const Result fresh = Run(WithData({}), Environment({{"DISPLAY", ""},
                                                      {"SDL_VIDEODRIVER", "x11"},
                                                      {"XDG_DATA_HOME", In("fresh/data")}}));
  EXPECT_EQ(fresh.status, 6) << fresh.err;
  EXPECT_TRUE(fs::is_directory(work / "fresh/data/estirpe"));
  EXPECT_TRUE(fs::is_empty(work / "fresh/data/estirpe"));
  // A copy of the program with portable.txt beside it keeps its table there.
  fs::create_directories(work / "usb");
  fs::copy_file(ESTIRPE_BINARY, work / "usb/estirpe");
  fs::permissions(work / "usb/estirpe", fs::perms::owner_all);
  std::ofstream(work / "usb/portable.txt") << "";
  put(work / "usb/records.txt");
  const Result portable = Run(WithData({}), [&](Command& command) {
    command.arguments[0] = (work / "usb/estirpe").string();
    command.environment = {
        {"DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}, {"XDG_DATA_HOME", xdg.string()}};
  });
  EXPECT_EQ(portable.status, 3) << portable.err;
  EXPECT_EQ(portable.err,
            "estirpe: " + (work / "usb/records.txt").string() + ":3: bad score 'mucho'\n");
}

TEST_F(ProgramRunTest, ANewRecordIsWrittenAndTheNextRunGoesOnFromIt) {
  // The screenshots' play-through of seed 1 ends with a record under the name ROCA.
  fs::copy_file(fs::path(ESTIRPE_SOURCE_DIR) / "docs/screenshots/game.script",
                work / "game.script");
  const Arguments arguments = {"--headless",       "--seed",      "1",
                               "--script",         "game.script", "--data",
                               ESTIRPE_BUILT_DATA, "--records",   "r.txt"};
  const Result first = Run(arguments);
  ASSERT_EQ(first.status, 0) << first.err;
  std::istringstream table(Slurp(work / "r.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(table, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "estirpe records 1");
  const std::string record = lines[1];
  EXPECT_TRUE(record.size() > 5 && record.substr(record.size() - 5) == " ROCA") << record;
  EXPECT_EQ(lines[2], "0 ");  // the record table screen names the empty places only later
  const Result second = Run(arguments);
  ASSERT_EQ(second.status, 0) << second.err;
  const std::string after = Slurp(work / "r.txt");
  EXPECT_EQ(after.substr(0, after.find("\n0 ")), "estirpe records 1\n" + record + "\n" + record);
  for (const auto& entry : fs::directory_iterator(work)) {  // no new file left beside it
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(file == "r.txt" || file.find("r.txt") == std::string::npos) << file;
  }
}

// The screenshots' play-through of seed 1, which ends in a record, typing `name` for it.
std::string RecordingScript(const std::string& name) {
  std::istringstream in(Slurp(fs::path(ESTIRPE_SOURCE_DIR) / "docs/screenshots/game.script"));
  std::string script;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("shot ", 0) == 0) continue;
    script += (line == "type ROCA" ? "type " + name : line) + "\n";
  }
  return script;
}

TEST_F(ProgramRunTest, TwoRunsThatEachMakeARecordOnOneFileKeepBoth) {
  // Names typed with letters and symbols from all over the code page.
  const std::string names[] = {"ÖÄÅäöß£¥", "Æ¢ƒ▒π∞±²"};
  std::ofstream(work / "a.script", std::ios::binary) << RecordingScript(names[0]);
  std::ofstream(work / "b.script", std::ios::binary) << RecordingScript(names[1]);
  const auto run = [&](const char* script) {
    return Command{{ESTIRPE_BINARY, "--headless", "--seed", "1", "--data", ESTIRPE_BUILT_DATA,
                    "--records", "r.txt", "--script", script},
                   work,
                   {},
                   {},
                   Output::Discarded(),
                   Output::Captured(),
                   {}};
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    fs::remove(work / "r.txt");
    {
      Running a(run("a.script"));
      Running b(run("b.script"));
      for (Running* both : {&a, &b}) {
        const Result ran = both->Wait();
        ASSERT_EQ(ran.status, 0) << ran.err;
      }
    }
    std::istringstream table(Slurp(work / "r.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u);
    const std::string score = lines[1].substr(0, lines[1].find(' '));
    EXPECT_NE(score, "0");
    // Equal scores: the one written later is below.
    const bool aFirst = lines[1] == score + " " + names[0];
    EXPECT_EQ(lines[aFirst ? 2 : 1], score + " " + names[1]);
    EXPECT_EQ(lines[aFirst ? 1 : 2], score + " " + names[0]);
    EXPECT_EQ(lines[3], "0 ");
  }
  // The typed name goes into the recording as typed, and replays.
  ASSERT_EQ(Run({"--headless", "--seed", "1", "--data", ESTIRPE_BUILT_DATA, "--script", "a.script",
                 "--record", "a.rec"})
                .status,
            0);
  const Result replayed = Run({"--headless", "--replay", "a.rec", "--data", ESTIRPE_BUILT_DATA});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
}

TEST_F(ProgramRunTest, WhatTheRecordFileTakesGoesThroughARecordingAndItsReplayUnchanged) {
  // The widest scores, negative ones, and names with accents, blanks inside and after, none.
  std::ofstream(work / "r.txt", std::ios::binary)
      << "estirpe records 1\n32767 ÖÄÅäöß£¥\n250 A B  \n0 \n-1 A\n"
         "-300 ñandú ÿ\n-32768 ░π\u00A0\n";
  std::ofstream(work / "look.txt", std::ios::binary)
      << "wait 30\nstate " << In("replayed.json") << "\n";
  const Result played = RunScript("wait 30\nstate " + In("played.json") + "\n",
                                  {"--records", In("r.txt"), "--record", In("game.rec")});
  ASSERT_EQ(played.status, 0) << played.err;
  const std::string state = Slurp(work / "played.json");
  EXPECT_NE(state.find("\"recordScore\": [32767, 250, 0, -1, -300, -32768]"), std::string::npos)
      << state;
  EXPECT_NE(state.find("\"recordName\": [\"ÖÄÅäöß£¥\", \"A B  \", \"\", \"A\", \"ñandú ÿ\", "
                       "\"░π\u00A0\"]"),
            std::string::npos)
      << state;
  EXPECT_NE(Slurp(work / "game.rec").find("\nrecord -32768 \"░π\u00A0\"\n"), std::string::npos);
  const Result replayed =
      Run(WithData({"--headless", "--replay", In("game.rec"), "--script", In("look.txt")}));
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(LastLine(replayed.out).rfind("replay matches at tick ", 0), 0u) << replayed.out;
  EXPECT_EQ(Slurp(work / "replayed.json"), state);
}

TEST_F(ProgramRunTest, AFailedWriteIsOneLineAndStatusFourAndLeavesNoHalfFile) {
  ESTIRPE_SKIP_ON_WINDOWS("/dev/full, nor ulimit to limit a file's size");
  struct Case {
    std::string command;
    std::string said;
  };
  const Case cases[] = {
      {"shot /dev/full", In("script.txt") + ":2: cannot write /dev/full: No space left on device"},
      {"text /dev/full", In("script.txt") + ":2: cannot write /dev/full: No space left on device"},
      {"state /dev/full", In("script.txt") + ":2: cannot write /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    const Result result = RunScript("wait 30\n" + c.command + "\nwait 10\n");
    EXPECT_EQ(result.status, 4) << c.command;
    EXPECT_EQ(result.err, "estirpe: " + c.said + "\n") << c.command;
    EXPECT_EQ(result.out, "") << c.command;  // the run ended there
  }
  for (const char* option : {"--sound-log", "--wav"}) {
    const Result result = RunScript("wait 30\n", {option, "/dev/full"});
    EXPECT_EQ(result.status, 4) << option;
    EXPECT_EQ(result.err, "estirpe: cannot write /dev/full: No space left on device\n") << option;
  }

  // A full disk, as a limit on the size of files: the old files stay as they were and no new
  // one is left, under any name.
  fs::create_directory(work / "out");
  for (const char* file : {"a.png", "t.txt", "s.json"})
    std::ofstream(work / "out" / file, std::ios::binary) << "old";
  std::ofstream(work / "script.txt", std::ios::binary)
      << "wait 30\nstate " << In("out/s.json") << "\nshot " << In("out/a.png") << "\ntext "
      << In("out/t.txt") << "\n";
  const Arguments script = WithData({"--headless", "--script", In("script.txt")});
  const Tweak limited = Under("ulimit -f 1; trap '' XFSZ");
  const Result shots = Run(script, limited);
  std::ofstream(work / "script.txt", std::ios::binary) << "wait 300\n";
  const Result wav = Run(Then(script, {"--wav", In("out/new.wav")}), limited);
  std::ofstream(work / "script.txt", std::ios::binary) << "wait 3000\n";
  const Result record = Run(Then(script, {"--record", In("game.rec")}), limited);
  for (const Result& result : {shots, wav, record}) {
    EXPECT_EQ(result.status, 4) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(": File too large"), std::string::npos) << result.err;
  }
  EXPECT_EQ(shots.err.find("estirpe: " + In("script.txt") + ":2: cannot write " + In("out/s.json")),
            0u)
      << shots.err;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work / "out")) {
    names.push_back(entry.path().filename().string());
    EXPECT_EQ(Slurp(entry.path()), "old") << entry.path();
  }
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(ProgramRunTest, AnOutputThatCannotBeOpenedStopsTheRunBeforeItStarts) {
  const std::string missing = In("no/such.wav");
  const Result wav = RunScript("wait 30\nshot " + In("a.png") + "\n", {"--wav", missing});
  EXPECT_EQ(wav.status, 4);
  EXPECT_EQ(wav.err, "estirpe: cannot write " + missing + ": No such file or directory\n");
  EXPECT_EQ(wav.out, "");
  EXPECT_FALSE(fs::exists(work / "a.png"));  // the program never ran
  const Result shot =
      RunScript("wait 30\nshot " + In("a.png") + "\nwait 9000\nstate " + work.string() + "\n");
  EXPECT_EQ(shot.status, 4);
  EXPECT_EQ(shot.err, "estirpe: " + In("script.txt") + ":4: cannot write " + work.string() +
                          ": Is a directory\n");
  EXPECT_FALSE(fs::exists(work / "a.png"));
  const Result record = RunScript("wait 30\nshot " + In("a.png") + "\n", {"--record", missing});
  EXPECT_EQ(record.status, 4);
  EXPECT_EQ(record.err, "estirpe: cannot write " + missing + ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(work / "a.png"));
  if (!estirpe::testing::kWindows) {  // Windows has no device that is always full
    const Result full = RunScript("wait 30\n", {"--record", "/dev/full"});
    EXPECT_EQ(full.status, 4);
    EXPECT_EQ(full.err, "estirpe: cannot write /dev/full: No space left on device\n");
  }
  // In a window too: the file is refused before the window would open.
  const Result window =
      Run(WithData({"--wav", missing}), Environment({{"DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}}));
  EXPECT_EQ(window.status, 4) << window.err;
}

TEST_F(ProgramRunTest, TwoNamesOfOneFileAreRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(RunScript("wait 30\n", {"--record", In("game.rec")}).status, 0);
  const std::string recording = Slurp(work / "game.rec");
  for (const char* file : {"T", "R", "W"}) std::ofstream(work / file, std::ios::binary) << "keep";
  // Windows lets a program make no symbolic link without a privilege: hard links only there.
  if (!estirpe::testing::kWindows) fs::create_symlink("T", work / "link-to-T");
  fs::create_hard_link(work / "W", work / "hard-W");
  struct Case {
    Arguments arguments;
    std::string said;
  };
  const Arguments headless = WithData({"--headless"});
  const Arguments script = Then(headless, {"--script", In("script.txt")});
  std::vector<Case> cases = {
      {Then(script, {"--records", "T", "--wav", "T"}), "--records T and --wav T"},
      {Then(headless, {"--replay", "game.rec", "--wav", "./game.rec"}),
       "--replay game.rec and --wav ./game.rec"},
      {Then(script, {"--record", In("script.txt")}),
       "--script " + In("script.txt") + " and --record " + In("script.txt")},
      {Then(script, {"--record", "R", "--wav", In("R")}), "--record R and --wav " + In("R")},
      {Then(script, {"--wav", "W", "--sound-log", "hard-W"}), "--wav W and --sound-log hard-W"},
      {Then(script, {"--wav", "new.wav", "--sound-log", "./new.wav"}),
       "--wav new.wav and --sound-log ./new.wav"},
      {Then(script, {"--wav", (data.Directory() / "T1.CMP").string()}),
       "T1.CMP and --wav " + (data.Directory() / "T1.CMP").string()},
  };
  if (!estirpe::testing::kWindows) {
    cases.push_back({Then(script, {"--records", "link-to-T", "--record", "T"}),
                     "--records link-to-T and --record T"});
  }
  std::ofstream(work / "script.txt", std::ios::binary) << "wait 30\n";
  for (const Case& c : cases) {
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, 2) << Shown(c.arguments) << "\n" << result.err;
    EXPECT_NE(result.err.find(c.said + " are the same file\n"), std::string::npos)
        << Shown(c.arguments) << "\n"
        << result.err;
    EXPECT_EQ(result.out, "") << Shown(c.arguments);
  }
  // A script's own files: one command may write its file again, two commands may not share one.
  const Result shared = RunScript(
      "wait 30\nshot " + In("a.png") + "\nwait 1\nstate " + In("a.png") + "\n", {"--wav", In("T")});
  EXPECT_EQ(shared.status, 2);
  EXPECT_EQ(shared.err, "estirpe: " + In("script.txt") + ":2: shot " + In("a.png") + " and " +
                            In("script.txt") + ":4: state " + In("a.png") + " are the same file\n");
  for (const char* file : {"T", "R", "W"}) EXPECT_EQ(Slurp(work / file), "keep") << file;
  EXPECT_EQ(Slurp(work / "game.rec"), recording);
  EXPECT_FALSE(fs::exists(work / "a.png"));
  EXPECT_FALSE(fs::exists(work / "new.wav"));
  const Result twice = RunScript(
      "wait 30\ntext t.txt\nwait 1\ntext ./t.txt\nshot a.png\nwait 1\n"
      "shot a.png\n",
      {"--wav", estirpe::testing::kNullDevice, "--sound-log", estirpe::testing::kNullDevice});
  EXPECT_EQ(twice.status, 0) << twice.err;
}

TEST_F(ProgramRunTest, AStreamIsTheFileItIsOpenOnAndNoOutputOfTheRunMayBeIt) {
  ESTIRPE_SKIP_ON_WINDOWS("/dev/stdin or /dev/fd names for a program's streams");
  ASSERT_EQ(RunScript("wait 30\n", {"--record", In("game.rec")}).status, 0);
  const std::string recording = Slurp(work / "game.rec");
  std::ofstream(work / "keys.txt", std::ios::binary) << "wait 5\n";
  const Tweak fromGame = [&](Command& command) { command.in = Input::FromFile(work / "game.rec"); };
  const Arguments takeOver =
      WithData({"--headless", "--take-over", "10", "--script", In("keys.txt")});
  struct Case {
    Arguments arguments;
    std::string said;
  };
  const Case cases[] = {
      {Then(takeOver, {"--replay", "/dev/stdin", "--record", In("game.rec")}),
       "--replay /dev/stdin and --record " + In("game.rec")},
      {Then(takeOver, {"--replay", "/dev/fd/0", "--record", "game.rec"}),
       "--replay /dev/fd/0 and --record game.rec"},
      {Then(takeOver, {"--replay", "/proc/self/fd/0", "--record", "./game.rec", "--wav", "x.wav"}),
       "--replay /proc/self/fd/0 and --record ./game.rec"},
  };
  for (const Case& c : cases) {
    const Result result = Run(c.arguments, fromGame);
    EXPECT_EQ(result.status, 2) << Shown(c.arguments) << "\n" << result.err;
    EXPECT_EQ(result.err, "estirpe: " + c.said + " are the same file\n") << Shown(c.arguments);
    EXPECT_EQ(result.out, "") << Shown(c.arguments);
    EXPECT_EQ(Slurp(work / "game.rec"), recording) << Shown(c.arguments);
  }
  EXPECT_FALSE(fs::exists(work / "x.wav"));

  // A script read from its own file, which one of its commands would write.
  const std::string script = "wait 5\ntext script.txt\n";
  std::ofstream(work / "script.txt", std::ios::binary) << script;
  const Result itself =
      Run(WithData({"--headless", "--script", "/dev/stdin"}),
          [&](Command& command) { command.in = Input::FromFile(work / "script.txt"); });
  EXPECT_EQ(itself.status, 2) << itself.err;
  EXPECT_EQ(itself.err,
            "estirpe: --script /dev/stdin and /dev/stdin:2: text script.txt are the same file\n");
  EXPECT_EQ(Slurp(work / "script.txt"), script);

  // Another file on the stream, or a pipe, is no output of the run: it replays and is taken over.
  const Result other =
      Run(Then(takeOver, {"--replay", "/dev/stdin", "--record", In("taken.rec")}), fromGame);
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.out, "replay taken over at tick 10\nscript done at tick 15\n");
  const Result piped =
      Run(Then(takeOver, {"--replay", "/dev/stdin", "--record", In("game.rec")}), Piped(recording));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "replay taken over at tick 10\nscript done at tick 15\n");
}

TEST_F(ProgramRunTest, AStreamsNameWritesIntoTheStreamAndAClosedOneIsAnError) {
  ESTIRPE_SKIP_ON_WINDOWS("/dev/stdout or /dev/fd names for a program's streams");
  // Written into the stream where it stands: the program's own line comes after.
  const Result open = RunScript("wait 30\ntext /dev/stdout\n");
  EXPECT_EQ(open.status, 0) << open.err;
  EXPECT_EQ(open.out.size(), 25 * 41 + 3 + 23u) << open.out;
  EXPECT_NE(open.out.find("\n--\nscript done at tick 30\n"), std::string::npos) << open.out;
  // A recording into standard output, which the shell made a file: its lines, then the run's.
  const Result recorded = RunScript("wait 30\n", {"--record", "/dev/stdout"});
  EXPECT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(recorded.out.rfind("estirpe-recording 1\n", 0), 0u) << recorded.out;
  EXPECT_NE(recorded.out.find(" end stopped "), std::string::npos) << recorded.out;
  EXPECT_EQ(LastLine(recorded.out), "script done at tick 30");
  struct Case {
    std::string script;
    Arguments extra;
    bool closed;  // standard output
    std::string said;
  };
  const Case cases[] = {
      {"wait 30\ntext /dev/stdout\n",
       {},
       true,
       In("script.txt") + ":2: cannot write /dev/stdout: Bad file descriptor"},
      {"wait 30\n",
       {"--sound-log", "/dev/stdout"},
       true,
       "cannot write /dev/stdout: Bad file descriptor"},
      {"wait 30\n", {"--wav", "/dev/fd/5"}, false, "cannot write /dev/fd/5: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    std::ofstream(work / "script.txt", std::ios::binary) << c.script;
    const Result result = Run(Then(WithData({"--headless", "--script", In("script.txt")}), c.extra),
                              [&](Command& command) {
                                if (c.closed) command.out = Output::Closed();
                              });
    EXPECT_EQ(result.signal, 0) << c.script << Shown(c.extra);
    EXPECT_EQ(result.status, 4) << c.script << Shown(c.extra);
    EXPECT_EQ(result.err, "estirpe: " + c.said + "\n");
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  // A name of the longest length a folder takes is no harder to write than a short one.
  const std::string longest = std::string(251, 'w') + ".wav";
  const Result wav = RunScript("wait 30\n", {"--wav", In(longest)});
  EXPECT_EQ(wav.status, 0) << wav.err;
  EXPECT_TRUE(fs::exists(work / longest));
}

// Recording and replay, through the command line.

// A short game: into it from the menu, a walk, a swing of the club; the state dumped on the way.
std::string PlayedScript(const std::string& dumps) {
  return "wait 30\ndown 1\nwait 40\nup 1\nwait 5\nstate " + dumps + "1.json\ndown P\nwait 12\n" +
         "down SPACE\nwait 1\nup SPACE\nwait 20\nup P\nstate " + dumps +
         "2.json\ndown A\nwait 9\n" + "up A\nwait 30\nstate " + dumps + "3.json\n";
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
  const Result played = RunScript(script, {"--record", In("game.rec")});
  ASSERT_EQ(played.status, 0) << played.err;
  const std::string recording = Slurp(work / "game.rec");
  EXPECT_EQ(recording.rfind("estirpe-recording 1\nprogram ", 0), 0u) << recording;
  EXPECT_NE(recording.find("\nseed 1\n"), std::string::npos);
  EXPECT_NE(recording.find(" down 25\n"), std::string::npos);
  EXPECT_NE(recording.find(" sum "), std::string::npos);

  std::ofstream(work / "look.txt", std::ios::binary) << LookingScript(PlayedScript(In("replayed")));
  const Result replayed =
      Run(WithData({"--headless", "--replay", In("game.rec"), "--script", In("look.txt")}));
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(LastLine(replayed.out), "replay matches at tick " +
                                        LastLine(played.out).substr(sizeof("script done at tick")) +
                                        ", score 0, lives 2: the script ran out");
  for (const char* dump : {"1.json", "2.json", "3.json"}) {
    const std::string was = Slurp(work / ("played" + std::string(dump)));
    EXPECT_FALSE(was.empty()) << dump;
    EXPECT_EQ(Slurp(work / ("replayed" + std::string(dump))), was) << dump;
  }
  // Without a script the replay runs on its own, to the same end.
  EXPECT_EQ(LastLine(Run(WithData({"--headless", "--replay", In("game.rec")})).out),
            LastLine(replayed.out));
}

TEST_F(ProgramRunTest, AnEventMovedByATickFailsTheReplayAtTheFirstChecksumAfterIt) {
  ASSERT_EQ(RunScript(PlayedScript(In("d")), {"--record", In("game.rec")}).status, 0);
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
  std::ofstream(work / "moved.rec", std::ios::binary) << Joined(lines);

  const Result result = Run(WithData({"--headless", "--replay", In("moved.rec")}));
  EXPECT_EQ(result.status, 5) << result.err;
  EXPECT_NE(result.err.find("replay differs at tick " + std::to_string(failsAt) + ":"),
            std::string::npos)
      << result.err;
  // The input that led there is shown as the recording has it.
  EXPECT_NE(result.err.find("\n    " + later.text + "\n"), std::string::npos) << result.err;
}

TEST_F(ProgramRunTest, AReplayThatDiffersSaysWhichPartAndTheInputSinceTheLastMatch) {
  std::ofstream(work / "r.txt", std::ios::binary)
      << "estirpe records 1\n300 ROCA\n0 \n0 \n0 \n0 \n0 \n";
  ASSERT_EQ(RunScript(PlayedScript(In("d")), {"--records", In("r.txt"), "--record", In("game.rec")})
                .status,
            0);
  const std::vector<RecordLine> lines = RecordLines(Slurp(work / "game.rec"));
  const auto replay = [&](const std::vector<RecordLine>& edited) {
    std::ofstream(work / "edited.rec", std::ios::binary) << Joined(edited);
    return Run(WithData({"--headless", "--replay", In("edited.rec")}));
  };
  const auto isSum = [](const RecordLine& line) {
    return line.text.find(" sum ") != std::string::npos;
  };
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::vector<RecordLine> copy = lines;
    for (RecordLine& line : copy) {
      if (line.text == from) line.text = to;
    }
    return copy;
  };
  const auto firstSum = std::find_if(lines.begin(), lines.end(), isSum);
  ASSERT_NE(firstSum, lines.end());
  const std::string firstLine = std::to_string(firstSum - lines.begin() + 1);
  // A part of the PC, and a variable among the few of its bucket, from the first checksum on.
  const Result seed = replay(edited("seed 1", "seed 2"));
  EXPECT_EQ(seed.status, 5);
  EXPECT_NE(seed.err.find("replay differs at tick 0: the state is not the recorded one (line " +
                          firstLine +
                          ")\n  what differs: the random numbers\n  no input since the start\n"),
            std::string::npos)
      << seed.err;
  const Result name = replay(edited("record 300 \"ROCA\"", "record 300 \"RACA\""));
  const std::string said = name.err.substr(name.err.find("what differs: "));
  EXPECT_EQ(said.rfind("what differs: one of ", 0), 0u) << name.err;
  EXPECT_LT(said.find("recordName"), said.find('\n')) << name.err;
  EXPECT_EQ(said.find("the video"), std::string::npos) << name.err;

  // A burst of held keys after a checksum: only the latest inputs are listed.
  std::vector<RecordLine> burst = lines;
  const auto second =
      std::find_if(std::find_if(burst.begin(), burst.end(), isSum) + 1, burst.end(), isSum);
  ASSERT_NE(second, burst.end());
  const std::int64_t checkedTick = second->at / 65536;
  const int checkedLine = static_cast<int>(second - burst.begin()) + 1;
  burst.insert(second + 1, 70,
               {std::to_string(checkedTick + 2) + "+0 down 30", (checkedTick + 2) * 65536});
  const auto failed = std::find_if(burst.begin() + checkedLine, burst.end(), isSum);
  const auto inputs = failed - (burst.begin() + checkedLine);
  const Result many = replay(burst);
  EXPECT_EQ(many.status, 5);
  std::string listing = "the input since the last checksum that matched (tick " +
                        std::to_string(checkedTick) + ", line " + std::to_string(checkedLine) +
                        "):\n    (and " + std::to_string(inputs - 64) + " more before these)\n";
  for (auto line = failed - 64; line != failed; ++line) listing += "    " + line->text + "\n";
  EXPECT_NE(many.err.find("(line " + std::to_string(failed - burst.begin() + 1) + ")\n"),
            std::string::npos)
      << many.err;
  EXPECT_NE(many.err.find(listing), std::string::npos) << many.err << "\nwanted:\n" << listing;

  // A recording whose checksums have no parts replays as before, and cannot say what differs.
  std::vector<RecordLine> bare = lines;
  for (RecordLine& line : bare) {
    if (line.at >= 0 && (isSum(line) || line.text.find(" end ") != std::string::npos)) {
      line.text.erase(line.text.rfind(' '));
    }
  }
  const Result old = replay(bare);
  EXPECT_EQ(old.status, 0) << old.err;
  EXPECT_EQ(LastLine(old.out).rfind("replay matches at tick ", 0), 0u) << old.out;
  bare[firstSum - lines.begin()].text = "0+0 sum 0123456789abcdef";
  EXPECT_NE(replay(bare).err.find("(line " + firstLine +
                                  ")\n  what differs: the recording does not say (its checksums "
                                  "have no parts)\n"),
            std::string::npos);
}

TEST_F(ProgramRunTest, AMomentWithAnyNumberOfRecordsCostsAReplayNoMoreMemoryThanAFew) {
  ESTIRPE_SKIP_ON_WINDOWS("a program's peak memory, as the system tells it when it ends");
  // A run's own recording gives the header and the first checksum; then one moment's downs, and
  // a checksum that cannot match, so that the report lists the input since the first.
  ASSERT_EQ(RunScript("wait 1\n", {"--record", In("short.rec")}).status, 0);
  const std::string recorded = Slurp(work / "short.rec");
  const std::string start = recorded.substr(0, recorded.find('\n', recorded.find("0+0 sum ")) + 1);
  const auto replay = [&](std::size_t downs) {
    {
      std::ofstream file(work / "moment.rec", std::ios::binary);
      file << start;
      for (std::size_t i = 0; i < downs; ++i) file << "0+0 down 30\n";
      file << "0+0 sum 0123456789abcdef\n";
    }
    return Run(WithData({"--headless", "--replay", In("moment.rec")}));
  };
  const Result few = replay(100);
  const Result many = replay(3'000'000);
  for (const Result* result : {&few, &many}) {
    EXPECT_EQ(result->status, 5) << result->err;
    EXPECT_EQ(LastLine(result->err), "    0+0 down 30") << result->err;
  }
  // The report still names the last checksum that matched and how much input came since.
  const int line = static_cast<int>(std::count(start.begin(), start.end(), '\n'));
  EXPECT_NE(many.err.find("replay differs at tick 0: the state is not the recorded one (line " +
                          std::to_string(line + 3'000'001) + ")"),
            std::string::npos)
      << many.err;
  EXPECT_NE(many.err.find("the input since the last checksum that matched (tick 0, line " +
                          std::to_string(line) + "):\n    (and 2999936 more before these)\n"),
            std::string::npos)
      << many.err;
  EXPECT_EQ(std::count(many.err.begin(), many.err.end(), '\n'), 64 + 4) << many.err;
  // Such a moment made by a run, handed over in parts, replays as it was played.
  std::string keys = "wait 30\n";
  for (int i = 0; i < 3000; ++i) keys += "down P\nup P\n";
  ASSERT_EQ(RunScript(keys + "wait 40\n", {"--record", In("keys.rec")}).status, 0);
  const std::string keysRecorded = Slurp(work / "keys.rec");
  ASSERT_NE(keysRecorded.find("\n30+0 down 25\n30+0 text \"p\"\n30+0 up 25\n"), std::string::npos);
  EXPECT_GT(std::count(keysRecorded.begin(), keysRecorded.end(), '\n'), 6000);
  const Result keysReplayed = Run(WithData({"--headless", "--replay", In("keys.rec")}));
  EXPECT_EQ(keysReplayed.status, 0) << keysReplayed.err;
  EXPECT_EQ(LastLine(keysReplayed.out), "replay matches at tick 70: the script ran out");
#ifndef __SANITIZE_ADDRESS__  // whose quarantine keeps what was freed
  // Held all at once, the downs would take some 40 bytes each: 120 MB and more.
  ASSERT_GT(few.peakKilobytes, 0);
  EXPECT_LT(many.peakKilobytes, few.peakKilobytes + 32 * 1024)
      << few.peakKilobytes << " kB for 100 records, " << many.peakKilobytes << " kB for 3000000";
#endif
}

TEST_F(ProgramRunTest, AScriptWithAnyNumberOfKeysAtOneMomentCostsNoMoreMemoryThanAFew) {
  ESTIRPE_SKIP_ON_WINDOWS("a program's peak memory, as the system tells it when it ends");
  const auto run = [&](std::size_t keys) {
    {
      std::ofstream file(work / "keys.txt", std::ios::binary);
      file << "wait 30\n";
      for (std::size_t i = 0; i < keys; ++i) file << "down #25\n";
      file << "wait 1\nstate " << In("state.json") << "\n";
    }
    return Run(WithData({"--headless", "--script", In("keys.txt")}));
  };
  const Result few = run(100);
  const std::string fewState = Slurp(work / "state.json");
  const Result many = run(3'000'000);
  for (const Result* result : {&few, &many}) {
    EXPECT_EQ(result->status, 0) << result->err;
    EXPECT_EQ(result->out, "script done at tick 31\n");
  }
  // The key went down, again and again, as with a few presses.
  EXPECT_EQ(Slurp(work / "state.json"), fewState);
#ifndef __SANITIZE_ADDRESS__  // whose quarantine keeps what was freed
  // Held all at once, the presses would take some 40 bytes each: 120 MB and more.
  ASSERT_GT(few.peakKilobytes, 0);
  EXPECT_LT(many.peakKilobytes, few.peakKilobytes + 32 * 1024)
      << few.peakKilobytes << " kB for 100 keys, " << many.peakKilobytes << " kB for 3000000";
#endif
}

TEST_F(ProgramRunTest, RecordingsThatCannotBeReplayedHereAreRefusedBeforeAnythingRuns) {
  ASSERT_EQ(RunScript(PlayedScript(In("d")), {"--record", In("game.rec")}).status, 0);
  const std::vector<RecordLine> lines = RecordLines(Slurp(work / "game.rec"));
  const auto replay = [&](const std::string& text, const fs::path& dataDirectory) {
    std::ofstream(work / "bad.rec", std::ios::binary) << text;
    return Run({"--headless", "--replay", In("bad.rec"), "--data", dataDirectory.string()});
  };
  std::vector<RecordLine> damaged = lines;
  damaged[12].text.replace(damaged[12].text.find(' '), 1, " jump ");
  std::vector<RecordLine> otherVersion = lines;
  otherVersion[0].text = "estirpe-recording 2";
  const std::vector<RecordLine> header(lines.begin(), lines.begin() + 7);
  // Checking nothing, or nothing for a long while, is damage too.
  std::vector<RecordLine> unchecked;
  std::vector<RecordLine> gap;
  int sums = 0;
  for (const RecordLine& line : lines) {
    const bool check = line.text.find(" sum ") != std::string::npos ||
                       line.text.find(" end ") != std::string::npos;
    if (!check) unchecked.push_back(line);
    if (!check || ++sums < 3 || sums > 8) gap.push_back(line);
  }
  std::vector<RecordLine> stop = header;
  stop.push_back({"1099511627776+0 stop"});
  std::vector<RecordLine> blank = lines;
  blank.insert(blank.begin() + 12, {""});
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
      {"no checksum", Joined(unchecked), &data.Directory(),
       "ticks before this record (since the start); a recording has one every 18 ticks"},
      {"a gap", Joined(gap), &data.Directory(), "ticks before this record (since line "},
      {"a stop far off", Joined(stop), &data.Directory(),
       "bad.rec line 8: no checksum in the 1099511627776 ticks before this record"},
      {"cut after the header", Joined(header), &data.Directory(),
       "bad.rec ends at line 7 without a checksum: a replay would check nothing"},
      {"a blank line", Joined(blank), &data.Directory(),
       "bad.rec line 13: a blank line before the end of the recording"},
  };
  for (const Case& c : cases) {
    const Result result = replay(c.text, *c.data);
    EXPECT_EQ(result.status, 3) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.what;
  }
  EXPECT_NE(replay(Joined(lines), otherData.Directory()).err.find("T1.CMP"), std::string::npos);

  // A replay's script only looks.
  std::ofstream(work / "keys.txt", std::ios::binary) << "wait 5\ndown 1\n";
  const Result keys =
      Run(WithData({"--headless", "--replay", In("game.rec"), "--script", In("keys.txt")}));
  EXPECT_EQ(keys.status, 3);
  EXPECT_NE(keys.err.find("keys.txt:2: a replay's script cannot press keys or type"),
            std::string::npos)
      << keys.err;
}

TEST_F(ProgramRunTest, ARecordingCutShortReplaysToItsEndAndSaysWhatItChecked) {
  ASSERT_EQ(RunScript(PlayedScript(In("d")), {"--record", In("game.rec")}).status, 0);
  std::vector<RecordLine> lines = RecordLines(Slurp(work / "game.rec"));
  lines.resize(lines.size() * 2 / 3);
  // The records after the last checksum are replayed too, but only the checksum was checked.
  const auto lastSum = std::find_if(lines.rbegin(), lines.rend(), [](const RecordLine& line) {
    return line.text.find(" sum ") != std::string::npos;
  });
  ASSERT_NE(lastSum, lines.rend());
  ASSERT_NE(lastSum, lines.rbegin()) << "the cut should leave records after the last checksum";
  // Killed while writing a line: the part written is left out.
  std::ofstream(work / "cut.rec", std::ios::binary) << Joined(lines) << "9999+0 dow";
  const Result result = Run(WithData({"--headless", "--replay", In("cut.rec")}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LastLine(result.out), "replay matches up to tick " +
                                      std::to_string(lastSum->at / 65536) +
                                      ", score 0, lives 2: the recording was cut short");
}

TEST_F(ProgramRunTest, AnEditedRecordingOrOneOfAnotherVersionStillReplays) {
  ASSERT_EQ(RunScript(PlayedScript(In("d")), {"--record", In("game.rec")}).status, 0);
  std::vector<RecordLine> lines = RecordLines(Slurp(work / "game.rec"));
  const auto replay = [&](const std::string& text) {
    std::ofstream(work / "edited.rec", std::ios::binary) << text;
    return Run(WithData({"--headless", "--replay", In("edited.rec")}));
  };
  // As an editor may leave it: a byte-order mark and blank lines at the end.
  const Result edited = replay("\xEF\xBB\xBF" + Joined(lines) + "\n\r\n\n");
  EXPECT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(LastLine(edited.out).rfind("replay matches at tick ", 0), 0u) << edited.out;
  lines[1].text = "program 0.0.9";
  const Result older = replay(Joined(lines));
  EXPECT_EQ(older.status, 0) << older.err;
  EXPECT_EQ(older.err.rfind("estirpe: note: " + In("edited.rec") +
                                " was recorded by version 0.0.9 of the program, this is ",
                            0),
            0u)
      << older.err;
  EXPECT_NE(older.err.find("; the checksums decide\n"), std::string::npos) << older.err;
  EXPECT_EQ(LastLine(older.out), LastLine(edited.out));
}

TEST_F(ProgramRunTest, ARecordingThatDidNotQuitDiffersFromARunThatQuits) {
  ASSERT_EQ(RunScript("wait 30\ndown ESC\nwait 100\n", {"--record", In("quit.rec")}).status, 0);
  std::vector<RecordLine> lines = RecordLines(Slurp(work / "quit.rec"));
  const std::string last = lines.back().text;
  ASSERT_NE(last.find(" end quit "), std::string::npos) << last;
  const std::string at = last.substr(0, last.find(' '));
  const std::string sum = last.substr(last.find(" end quit ") + sizeof(" end quit ") - 2);
  const auto endingWith = [&](const std::string& ending) {
    lines.back().text = at + " end " + ending + sum;
    std::ofstream(work / "other.rec", std::ios::binary) << Joined(lines);
    return In("other.rec");
  };
  const std::pair<const char*, const char*> endings[] = {{"closed", "the window closed"},
                                                         {"interrupted", "the run interrupted"},
                                                         {"stopped", "the script run out"}};
  for (const auto& [ending, said] : endings) {
    const Result headless = Run(WithData({"--headless", "--replay", endingWith(ending)}));
    EXPECT_EQ(headless.status, 5) << ending << ": " << headless.err;
    EXPECT_NE(headless.err.find(std::string("the recording ends with ") + said + " at " + at +
                                ", this run quit at " + at),
              std::string::npos)
        << headless.err;
  }
  // In the window, at real speed: the run quits about two seconds in.
  const Result window =
      Run(WithData({"--replay", endingWith("closed")}),
          Environment({{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}));
  EXPECT_EQ(window.status, 5) << window.err;
  EXPECT_NE(window.err.find("the recording ends with the window closed at " + at),
            std::string::npos)
      << window.err;
}

TEST_F(ProgramRunTest, AReplayThatMatchesSaysHowTheRunEndedAndHowTheGameStood) {
  ASSERT_EQ(RunScript("wait 30\ndown ESC\nwait 100\n", {"--record", In("quit.rec")}).status, 0);
  ASSERT_EQ(RunScript(PlayedScript(In("d")), {"--record", In("game.rec")}).status, 0);
  std::vector<RecordLine> game = RecordLines(Slurp(work / "game.rec"));
  const std::string end = game.back().text;
  const std::string tick = end.substr(0, end.find('+'));
  // The game's recording with another recorded ending; "quit" stands for the other recording.
  const auto endingWith = [&](const std::string& ending) {
    if (ending == "quit") return In("quit.rec");
    game.back().text = end.substr(0, end.find(" end ")) + " end " + ending +
                       end.substr(end.find(" end stopped ") + sizeof(" end stopped ") - 2);
    std::ofstream(work / "ended.rec", std::ios::binary) << Joined(game);
    return In("ended.rec");
  };
  const std::string quitEnd = LastLine(Slurp(work / "quit.rec"));
  const std::pair<std::string, std::string> cases[] = {
      {"quit",
       "replay matches at tick " + quitEnd.substr(0, quitEnd.find('+')) + ": the program quit"},
      {"stopped", "replay matches at tick " + tick + ", score 0, lives 2: the script ran out"},
      {"closed", "replay matches at tick " + tick + ", score 0, lives 2: the window was closed"},
      {"interrupted",
       "replay matches at tick " + tick + ", score 0, lives 2: the run was interrupted"},
  };
  for (const auto& [ending, said] : cases) {
    const Result result = Run(WithData({"--headless", "--replay", endingWith(ending)}));
    EXPECT_EQ(result.status, 0) << ending << ": " << result.err;
    EXPECT_EQ(LastLine(result.out), said);
  }
}

TEST_F(ProgramRunTest, ARunFromAKeptRecordTableReplaysFromThatTable) {
  std::ofstream(work / "r.txt", std::ios::binary) << "estirpe records 1\n300 \xC3\x91"
                                                     "AND\xC3\x9A\n200 ROCA\n0 \n0 \n0 \n0 \n";
  const Result played = RunScript("wait 30\ndown 4\nwait 40\nup 4\nwait 10\n",
                                  {"--records", In("r.txt"), "--record", In("game.rec")});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_NE(Slurp(work / "game.rec")
                .find("\nrecord 300 \"\xC3\x91"
                      "ANDU\"\n"),
            std::string::npos);
  const Result replayed = Run(WithData({"--headless", "--replay", In("game.rec")}));
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(LastLine(replayed.out).rfind("replay matches at tick ", 0), 0u) << replayed.out;
}

TEST_F(ProgramRunTest, AWholeGameRecordedInTheWindowStillReplays) {
  // Kept in the repository: any change to what the game does shows here first.
  const Result result =
      Run({"--headless", "--replay", ESTIRPE_WINDOW_GAME, "--data", ESTIRPE_BUILT_DATA});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(LastLine(result.out).rfind("replay matches at tick ", 0), 0u) << result.out;
}

TEST_F(ProgramRunTest, AReplayTakenOverPlaysOnAndItsRecordingReplaysFromTheStart) {
  // The kept game up to tick 300, then a script's keys: P to the right and the club.
  std::ofstream(work / "keys.txt", std::ios::binary)
      << "wait 20\ndown P\nwait 10\nup P\ndown SPACE\nwait 3\nup SPACE\nwait 30\n";
  const Result taken =
      Run({"--headless", "--replay", ESTIRPE_WINDOW_GAME, "--data", ESTIRPE_BUILT_DATA,
           "--take-over", "300", "--script", In("keys.txt"), "--record", In("taken.rec")});
  ASSERT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(taken.out, "replay taken over at tick 300\nscript done at tick 363\n");
  const std::string recording = Slurp(work / "taken.rec");
  EXPECT_NE(recording.find("\n300+0 takeover\n"), std::string::npos);
  // What came before is the kept game's, line for line.
  const std::string kept = Slurp(ESTIRPE_WINDOW_GAME);
  const std::size_t body = kept.find("\n0+0 sum ");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(recording.substr(body, recording.find("300+0 takeover") - body),
            kept.substr(body, kept.find("\n300+") - body + 1));

  const Result replayed =
      Run({"--headless", "--replay", In("taken.rec"), "--data", ESTIRPE_BUILT_DATA});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(LastLine(replayed.out).rfind("replay matches at tick 363", 0), 0u) << replayed.out;

  // Without a take-over, --record writes nothing, and says so.
  const Result plain = Run({"--headless", "--replay", ESTIRPE_WINDOW_GAME, "--data",
                            ESTIRPE_BUILT_DATA, "--record", In("never.rec")});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(fs::exists(work / "never.rec"));
  EXPECT_NE(plain.err.find("was not taken over"), std::string::npos) << plain.err;
}

TEST_F(ProgramRunTest, AGameTakenOverAtAnyMomentReplaysWithTheKeysHeldThenAndItsFirstInput) {
  // The game ends holding P (to the right) and the space bar: a player going on from its end
  // finds them held.
  const Result played = RunScript(
      "wait 30\ndown 1\nwait 40\nup 1\nwait 5\ndown P\nwait 40\ndown SPACE\nwait 2\nup SPACE\n"
      "wait 10\ndown SPACE\nwait 50\n",
      {"--record", In("game.rec")});
  ASSERT_EQ(played.status, 0) << played.err;
  const std::int64_t end = RecordLines(Slurp(work / "game.rec")).back().at / 65536;
  // The live input at the take-over moment itself, before its first wait: one script lets go
  // of the held keys and presses another, one leaves them to the take-over and presses on.
  std::ofstream(work / "release.txt", std::ios::binary)
      << "up P\nup SPACE\ndown O\nwait 3\nup O\ndown SPACE\nwait 4\n";
  std::ofstream(work / "press.txt", std::ios::binary) << "down O\nwait 6\nup O\nwait 2\n";
  std::vector<std::int64_t> moments = {0, 1, 29, 30, 31, 70, 75, 76};
  for (std::int64_t tick = end - 60; tick <= end; ++tick) moments.push_back(tick);
  // One script or the other from one tick to the next, the last (at the end) pressing on.
  for (const std::int64_t tick : moments) {
    const char* script = (end - tick) % 2 == 0 ? "press.txt" : "release.txt";
    const std::string at = std::to_string(tick);
    const Result taken = Run(WithData({"--headless", "--replay", In("game.rec"), "--take-over", at,
                                       "--script", In(script), "--record", In("all.rec")}));
    ASSERT_EQ(taken.status, 0) << at << " " << script << ": " << taken.err;
    const Result replayed = Run(WithData({"--headless", "--replay", In("all.rec")}));
    EXPECT_EQ(replayed.status, 0) << at << " " << script << ": " << replayed.err;
    EXPECT_EQ(LastLine(replayed.out).rfind("replay matches at tick ", 0), 0u)
        << at << " " << script << ": " << replayed.out;
  }
  // At the end, the state handed over is checked, and the keys the player does not hold are
  // let go there, before the player's own first key.
  const std::string seam = Slurp(work / "all.rec");
  const std::string at = "\n" + std::to_string(end) + "+0 ";
  const std::size_t takeOver = seam.find(at + "takeover" + at + "sum ");
  ASSERT_NE(takeOver, std::string::npos) << seam;
  const std::size_t letGo = seam.find(at + "up 25" + at + "up 57" + at + "down 24\n");
  EXPECT_NE(letGo, std::string::npos) << seam.substr(takeOver);
}

TEST_F(ProgramRunTest, ATakeOverAtAChecksumsOwnTickKeepsThatChecksum) {
  ASSERT_EQ(RunScript("wait 30\ndown 1\nwait 40\nup 1\nwait 5\ndown P\nwait 300\n",
                      {"--record", In("game.rec")})
                .status,
            0);
  // Its checksums 90 ticks apart up to tick 252, as far apart as a recording may have them.
  std::vector<RecordLine> lines;
  for (const RecordLine& line : RecordLines(Slurp(work / "game.rec"))) {
    const bool sum = line.text.find(" sum ") != std::string::npos;
    const std::int64_t tick = line.at / 65536;
    if (sum && tick < 252 && tick % 90 != 0) continue;
    lines.push_back(line);
  }
  const std::string thin = Joined(lines);
  ASSERT_NE(thin.find("\n90+0 sum "), std::string::npos) << thin;
  ASSERT_NE(thin.find("\n180+0 sum "), std::string::npos) << thin;
  std::ofstream(work / "thin.rec", std::ios::binary) << thin;
  ASSERT_EQ(Run(WithData({"--headless", "--replay", In("thin.rec")})).status, 0);
  std::ofstream(work / "on.txt", std::ios::binary) << "wait 100\n";
  for (const char* tick : {"90", "180"}) {
    const Result taken = Run(WithData({"--headless", "--replay", In("thin.rec"), "--take-over",
                                       tick, "--script", In("on.txt"), "--record", In("on.rec")}));
    ASSERT_EQ(taken.status, 0) << tick << ": " << taken.err;
    const Result replayed = Run(WithData({"--headless", "--replay", In("on.rec")}));
    EXPECT_EQ(replayed.status, 0) << tick << ": " << replayed.err;
    EXPECT_NE(Slurp(work / "on.rec").find(std::string("\n") + tick + "+0 sum "), std::string::npos);
  }
}

}  // namespace
