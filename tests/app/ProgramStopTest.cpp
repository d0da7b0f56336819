// The program stopped from outside while it runs, as a separate process: by a signal, headless
// and in the window, and by the loss of its display; and a play session with no display at all.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/DataFixture.h"
#include "support/Process.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;
using estirpe::testing::Command;
using estirpe::testing::DataFixture;
using estirpe::testing::Output;
using estirpe::testing::Result;
using estirpe::testing::Running;
using Environment = decltype(Command::environment);
using namespace std::chrono_literals;

// Long enough for any machine, however loaded, to end a run and write its outputs, and far
// shorter than the runs here would take to end by themselves: a run that ends within it ended
// because it was told to.
constexpr auto kPromptly = 120s;

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint64_t Word(const std::string& bytes, std::size_t at) {
  std::uint64_t word = 0;
  for (std::size_t i = 4; i-- > 0;) word = word << 8 | static_cast<unsigned char>(bytes[at + i]);
  return word;
}

bool Digits(std::string_view text, const char* allowed = "0123456789") {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// "T+C end interrupted HEX PARTS", at tick `tick` if given.
bool InterruptedEnd(const std::string& line, const std::string& tick) {
  const std::size_t plus = line.find('+');
  const std::size_t end = line.find(" end interrupted ");
  if (plus == std::string::npos || end == std::string::npos || end < plus) return false;
  // The checksum, then its parts.
  const std::string sums = line.substr(end + sizeof(" end interrupted ") - 1);
  const std::size_t space = sums.find(' ');
  return Digits(line.substr(0, plus)) && (tick.empty() || line.substr(0, plus) == tick) &&
         Digits(line.substr(plus + 1, end - plus - 1)) && space == 16 &&
         Digits(sums.substr(0, space), "0123456789abcdef") &&
         Digits(sums.substr(space + 1), "0123456789abcdef");
}

std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

class ProgramStopTest : public ::testing::Test {
 protected:
  ProgramStopTest()
      : name(::testing::UnitTest::GetInstance()->current_test_info()->name()),
        work(estirpe::testing::TempPath("estirpe-stop-" + name)),
        data(name) {
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(In("script.txt"), std::ios::binary) << "wait 100000000\n";
  }
  ~ProgramStopTest() override { fs::remove_all(work); }

  fs::path In(const std::string& file) const { return work / file; }

  // The program started apart, writing into the test's folder.
  std::unique_ptr<Running> Start(std::vector<std::string> arguments,
                                 const Environment& environment = {}) const {
    arguments.insert(arguments.begin(), {ESTIRPE_BINARY, "--data", data.Directory().string()});
    return std::make_unique<Running>(Writing(arguments, environment, "stdout", "stderr"));
  }
  // The command with its output and error into files of the test's folder.
  Command Writing(std::vector<std::string> arguments, const Environment& environment,
                  const std::string& out, const std::string& err) const {
    Command command{std::move(arguments), {}, environment, {}, {}, {}, {}};
    command.out = Output::ToFile(In(out));
    command.err = Output::ToFile(In(err));
    return command;
  }
  std::unique_ptr<Running> StartRecorded(std::vector<std::string> arguments,
                                         const Environment& environment = {}) const {
    for (const char* file : {"w.wav", "r.rec"}) fs::remove(In(file));
    arguments.insert(arguments.end(),
                     {"--wav", In("w.wav").string(), "--record", In("r.rec").string()});
    return Start(arguments, environment);
  }
  // Whether the program has come to run and sound: its recording has its second checksum.
  bool CameToRun(Running& run) const {
    for (;;) {
      const std::string recording = Slurp(In("r.rec"));
      const std::size_t first = recording.find(" sum ");
      if (first != std::string::npos && recording.find(" sum ", first + 1) != std::string::npos) {
        return true;
      }
      if (run.Wait(1ms)) return false;
    }
  }

  // The WAV with its sizes filled in and the recording with its end, at `tick` if given.
  void ExpectOutputsWhole(const std::string& tick) const {
    const std::string wav = Slurp(In("w.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(Word(wav, 4) + 8, wav.size());
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(Word(wav, 40) + 44, wav.size());
    const std::string end = LastLine(Slurp(In("r.rec")));
    EXPECT_TRUE(InterruptedEnd(end, tick)) << end;
  }
  // Nothing left beside the outputs asked for: no file in the making.
  void ExpectOnly(const std::set<std::string>& files) const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(work)) {
      found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, files);
  }
  // The recording replays, headless, to the tick where the run was stopped.
  void ExpectReplays(const std::string& tick) const {
    Running replay(Writing({ESTIRPE_BINARY, "--headless", "--replay", In("r.rec").string(),
                            "--data", data.Directory().string()},
                           {}, "replay.out", "replay.err"));
    const std::optional<Result> status = replay.Wait(kPromptly);
    ASSERT_TRUE(status && status->signal == 0) << Slurp(In("replay.err"));
    EXPECT_EQ(status->status, 0) << Slurp(In("replay.err"));
    EXPECT_EQ(LastLine(Slurp(In("replay.out"))),
              "replay matches at tick " + tick + ": the run was interrupted");
    fs::remove(In("replay.out"));
    fs::remove(In("replay.err"));
  }
  // Signals a running program and checks that it ended by that signal, promptly and whole.
  void ExpectStoppedBy(Running& run, int signal, const char* signalName) const {
    run.Signal(signal);
    const std::optional<Result> status = run.Wait(kPromptly);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(status->signal, signal) << status->status;
    const std::string said = Slurp(In("stderr"));
    const std::string told = std::string("estirpe: interrupted by ") + signalName + " at tick ";
    ASSERT_TRUE(said.rfind(told, 0) == 0 && said.back() == '\n') << said;
    const std::string tick = said.substr(told.size(), said.size() - told.size() - 1);
    ASSERT_TRUE(Digits(tick)) << said;
    ExpectOutputsWhole(tick);
    ExpectOnly({"script.txt", "stdout", "stderr", "w.wav", "r.rec"});
    ExpectReplays(tick);
  }

  std::string name;
  fs::path work;
  DataFixture data;
};

TEST_F(ProgramStopTest, AStopSignalEndsTheRunWithItsOutputsWholeAndThenEndsTheProcess) {
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case& c : {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(c.name);
    const auto run = StartRecorded({"--headless", "--script", In("script.txt").string()});
    ASSERT_TRUE(CameToRun(*run)) << Slurp(In("stderr"));
    ExpectStoppedBy(*run, c.signal, c.name);
  }
}

TEST_F(ProgramStopTest, ASignalIgnoredWhenTheProgramStartsStaysIgnored) {
  // As under nohup: the shell ignores SIGHUP and starts the program with it ignored.
  std::ofstream(In("r.rec"), std::ios::binary);
  Running run(Writing({"/bin/sh", "-c", "trap '' HUP; exec \"$0\" \"$@\"", ESTIRPE_BINARY, "--data",
                       data.Directory().string(), "--headless", "--script",
                       In("script.txt").string(), "--record", In("r.rec").string()},
                      {}, "stdout", "stderr"));
  ASSERT_TRUE(CameToRun(run)) << Slurp(In("stderr"));
  run.Signal(SIGHUP);
  EXPECT_FALSE(run.Wait(300ms)) << Slurp(In("stderr"));
  run.Signal(SIGTERM);
  const std::optional<Result> status = run.Wait(kPromptly);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGTERM) << status->status;
}

TEST_F(ProgramStopTest, ASignalEndsAReplayBeforeItsTakeOverAndNothingIsRecorded) {
  // The recording comes through a FIFO. The signal is sent while the program waits for it, so
  // that it is caught before the replay's unseen run up to the take-over starts, whatever the
  // machine's speed: that run must stop at once, before its take-over, writing nothing.
  const std::string recording = Slurp(ESTIRPE_WINDOW_GAME);
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case& c : {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}}) {
    SCOPED_TRACE(c.name);
    fs::remove(In("replay.fifo"));
    ASSERT_EQ(::mkfifo(In("replay.fifo").c_str(), 0600), 0);
    std::ofstream(In("taken.rec"), std::ios::binary) << "old";
    Running run(Writing({ESTIRPE_BINARY, "--data", ESTIRPE_BUILT_DATA, "--headless", "--replay",
                         In("replay.fifo").string(), "--take-over", "700", "--script",
                         In("script.txt").string(), "--record", In("taken.rec").string()},
                        {}, "stdout", "stderr"));
    {
      // Opened once the program opens it to read, long after its handlers are in place.
      std::ofstream fifo(In("replay.fifo"), std::ios::binary);
      run.Signal(c.signal);
      fifo << recording;
    }
    const std::optional<Result> status = run.Wait(60s);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(status->signal, c.signal) << status->status;
    EXPECT_EQ(Slurp(In("stderr")), std::string("estirpe: interrupted by ") + c.name +
                                       " at tick 0\nestirpe: note: the replay was not taken "
                                       "over: " +
                                       In("taken.rec").string() + " was not written\n");
    EXPECT_EQ(Slurp(In("stdout")), "");
    EXPECT_EQ(Slurp(In("taken.rec")), "old");
    ExpectOnly({"script.txt", "stdout", "stderr", "replay.fifo", "taken.rec"});
  }
}

// No display: DISPLAY and WAYLAND_DISPLAY unset. SDL would fall back to its off-screen driver.
const Environment kNoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};

Environment With(Environment environment, const char* name, std::optional<std::string> value) {
  environment[name] = std::move(value);
  return environment;
}

TEST_F(ProgramStopTest, APlaySessionNeedsADisplayUnlessTheUserChoseTheVideoDriver) {
  // An old recording of the name asked for stays as it was: the run never started.
  std::ofstream(In("old.rec"), std::ios::binary) << "old";
  const auto unseen = Start({"--wav", In("w.wav").string(), "--record", In("old.rec").string()},
                            With(kNoDisplay, "SDL_VIDEODRIVER", std::nullopt));
  const std::optional<Result> status = unseen->Wait(kPromptly);
  ASSERT_TRUE(status && status->signal == 0) << "still running";
  EXPECT_EQ(status->status, 6);
  EXPECT_EQ(LastLine(Slurp(In("stderr"))),
            "estirpe: cannot open the window: no display (DISPLAY is not set)");
  ExpectOnly({"old.rec", "script.txt", "stdout", "stderr"});
  EXPECT_EQ(Slurp(In("old.rec")), "old");
  fs::remove(In("old.rec"));

  // A driver chosen is used as it is: this window runs, and a signal stops it as any run.
  const auto chosen = StartRecorded({}, With(kNoDisplay, "SDL_VIDEODRIVER", "offscreen"));
  ASSERT_TRUE(CameToRun(*chosen)) << Slurp(In("stderr"));
  ExpectStoppedBy(*chosen, SIGTERM, "SIGTERM");
}

TEST_F(ProgramStopTest, AStopSignalEndsAWindowReplayStandingAtItsEnd) {
  // A recording that ends where it starts: the replay stands at its end from its first wait,
  // where the window waits for the viewer's keys. Made by another version, it says so at once,
  // once the program can take a signal.
  std::ofstream(In("empty.txt"), std::ios::binary);
  const auto made = Start(
      {"--headless", "--script", In("empty.txt").string(), "--record", In("end.rec").string()});
  ASSERT_EQ(made->Wait().status, 0) << Slurp(In("stderr"));
  std::string recording = Slurp(In("end.rec"));
  const std::size_t version = recording.find("\nprogram ");
  ASSERT_NE(version, std::string::npos);
  recording.replace(version, recording.find('\n', version + 1) - version, "\nprogram 0.0.9");
  std::ofstream(In("end.rec"), std::ios::binary) << recording;
  ASSERT_NE(recording.find("\n0+0 end stopped "), std::string::npos) << recording;

  const Environment window = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
  for (const auto& [signal, signalName] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(signalName);
    const auto run = Start({"--replay", In("end.rec").string()}, window);
    for (;;) {
      if (Slurp(In("stderr")).find("0.0.9") != std::string::npos) break;
      ASSERT_FALSE(run->Wait(1ms)) << Slurp(In("stderr"));
    }
    run->Signal(signal);
    const Result ended = run->Wait();
    EXPECT_EQ(ended.signal, signal) << ended.status << " " << Slurp(In("stderr"));
    EXPECT_EQ(LastLine(Slurp(In("stderr"))),
              std::string("estirpe: interrupted by ") + signalName + " at tick 0");
    EXPECT_EQ(Slurp(In("stdout")), "replay matches at tick 0: the script ran out\n");
  }
}

// A private X server, on a display number of its own choosing.
class XServer {
 public:
  explicit XServer(const fs::path& folder) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    Command command{{"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp"},
                    {},
                    {},
                    {},
                    {},
                    {},
                    {{ends[1], 3}}};
    command.out = Output::ToFile(folder / "xvfb.out");
    command.err = Output::ToFile(folder / "xvfb.err");
    server_ = std::make_unique<Running>(command);
    ::close(ends[1]);
    // The server writes the number and its line end apart: the pipe stays open until both
    // came, or the server, finding it closed, gives up.
    std::string number;
    pollfd ready{ends[0], POLLIN, 0};
    char got = 0;
    while (number.find('\n') == std::string::npos && ::poll(&ready, 1, 10000) == 1 &&
           ::read(ends[0], &got, 1) == 1) {
      number += got;
    }
    ::close(ends[0]);
    if (number.size() > 1 && number.back() == '\n') {
      display_ = ":" + number.substr(0, number.size() - 1);
    }
  }

  const std::string& Display() const { return display_; }
  // The server ends, cleaning up after itself, and every client's connection breaks.
  void End() { server_->Signal(SIGTERM); }

 private:
  std::unique_ptr<Running> server_;
  std::string display_;
};

TEST_F(ProgramStopTest, ALostXDisplayEndsTheRunAsTheWindowsFailureWithItsOutputsWhole) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  fs::create_directory(In("x"));
  XServer server(In("x"));
  ASSERT_FALSE(server.Display().empty()) << Slurp(In("x/xvfb.err"));
  const auto run = StartRecorded({}, {{"DISPLAY", server.Display()},
                                      {"SDL_VIDEODRIVER", std::nullopt},
                                      {"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(CameToRun(*run)) << Slurp(In("stderr")) << Slurp(In("x/xvfb.err"));
  server.End();
  const std::optional<Result> status = run->Wait(kPromptly);
  ASSERT_TRUE(status && status->signal == 0) << "still running, or killed";
  EXPECT_EQ(status->status, 6) << Slurp(In("stderr"));
  EXPECT_EQ(Slurp(In("stderr")),
            "estirpe: lost the connection to the display " + server.Display() + "\n");
  ExpectOutputsWhole("");
  ExpectOnly({"script.txt", "stdout", "stderr", "w.wav", "r.rec", "x"});
}

}  // namespace
