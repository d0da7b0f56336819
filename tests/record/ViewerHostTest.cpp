// Watching a replay: the viewer's keys, seeks that land on the very state a straight replay has
// at that moment, forward or back, however often, requests made while a seek runs, and a game
// taken over from the viewer that replays. The viewer's real clock is the test's own: nothing
// here depends on how fast the machine is.

#include "host/record/ViewerHost.h"

#include <gtest/gtest.h>

#include <bitset>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/HeadlessHost.h"
#include "host/headless/Inspector.h"
#include "host/headless/Script.h"
#include "host/record/CarryOn.h"
#include "host/record/RecordingHost.h"
#include "host/record/ReplayHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/StateChecksum.h"

namespace estirpe::host::record {
namespace {

constexpr Cycles kTick = kCyclesPerTick;
constexpr Cycles kSecond = kTimerHz;

// The real time as the viewer reads it: it goes on by `step` at every reading, or stands still.
ViewerHost::RealClock TestClock(std::chrono::milliseconds step = {}) {
  auto now = std::make_shared<std::chrono::steady_clock::time_point>();
  return [now, step] { return *now += step; };
}

// The back-end, on the virtual clock: every wait runs out at once, and one after another, each
// a while of its own clock after the one before, it does something to the viewer (as a key
// would). Its clock runs with the PC's at x1, and stands still while the PC runs unseen. The
// keys it is given are the player's, taken at the next look.
class Backdrop : public Host {
 public:
  Cycles Wait(Cycles now, Cycles deadline) override {
    waited += deadline - now;
    at = now;
    if (onWait) onWait();
    while (next_ < acts_.size() && deadline >= last_ + acts_[next_].first) {
      last_ = deadline;
      acts_[next_++].second();
    }
    return deadline;
  }
  std::vector<Event> TakeEvents(Cycles) override { return std::exchange(keys, {}); }
  void Present(const Frame& frame) override {
    ++presents;
    last = frame;
  }
  void Sound(const SpeakerEntry& entry) override { sounds.push_back(entry); }
  std::bitset<128> KeysHeld() const override { return held; }

  void Then(Cycles after, std::function<void()> act) { acts_.emplace_back(after, std::move(act)); }
  void Press(std::uint8_t scanCode) { keys.emplace_back(KeyEvent{scanCode, true}); }
  int presents = 0;
  Frame last;         // the picture shown last
  Cycles waited = 0;  // how long its clock has run
  Cycles at = 0;      // where its clock stood at the start of the wait
  std::function<void()> onWait;
  std::vector<SpeakerEntry> sounds;
  std::vector<Event> keys;
  std::bitset<128> held;

 private:
  Cycles last_ = 0;
  std::size_t next_ = 0;
  std::vector<std::pair<Cycles, std::function<void()>>> acts_;
};

// Above the replay: notes the state at every look, and stops at the moments asked for, as a
// seek does, so that a straight replay has a look there too.
class Probe : public ForwardingHost {
 public:
  Probe(Host& inner, std::vector<Cycles> stops) : ForwardingHost(inner), stops_(std::move(stops)) {}
  Cycles Wait(Cycles now, Cycles deadline) override {
    for (const Cycles stop : stops_) {
      if (stop > now && stop < deadline) deadline = stop;
    }
    return Inner().Wait(now, deadline);
  }
  std::vector<Event> TakeEvents(Cycles now) override {
    std::vector<Event> events = Inner().TakeEvents(now);
    if (program != nullptr) sums[now] = shell::StateChecksum(*program);
    return events;
  }
  const shell::Program* program = nullptr;
  std::map<Cycles, std::uint64_t> sums;

 private:
  std::vector<Cycles> stops_;
};

Recording Kept() {
  return ReadRecording(inputs::Rereadable::Open(ESTIRPE_WINDOW_GAME, "the kept game"),
                       "window-game.rec");
}

// Replays the kept game to its end, starting over at every seek back as the program does;
// `watch` sets the viewer's seeks up on the back-end's clock. The state at each of `at`.
std::map<Cycles, std::uint64_t> Replay(const std::vector<Cycles>& at,
                                       const std::function<void(Backdrop&, ViewerHost&)>& watch,
                                       int* runs = nullptr) {
  const Recording recording = Kept();
  Backdrop backdrop;
  ViewerHost viewer(backdrop, recording.length, TestClock());
  if (watch) watch(backdrop, viewer);
  Host& below = watch ? static_cast<Host&>(viewer) : backdrop;
  std::map<Cycles, std::uint64_t> sums;
  for (bool again = true; again;) {
    again = false;
    if (runs != nullptr) ++*runs;
    const shell::Program* current = nullptr;
    ReplayHost replay(below, recording, [&] { return shell::StateChecksum(*current); });
    Probe probe(replay, watch ? std::vector<Cycles>{} : at);
    platform::Machine machine(probe, {ESTIRPE_BUILT_DATA, recording.header.seed});
    shell::Program program(machine);
    current = &program;
    probe.program = &program;
    try {
      shell::Run(program);
    } catch (const ReplayEnded&) {
    } catch (const SeekBack& seek) {
      viewer.StartOver(seek.target);
      again = true;
    }
    for (const Cycles moment : at) {
      if (auto found = probe.sums.find(moment); found != probe.sums.end()) {
        sums[moment] = found->second;
      }
    }
  }
  return sums;
}

TEST(ViewerHostTest, ASeekLandsOnTheStateAStraightReplayHasThere) {
  const std::vector<Cycles> moments = {100 * kTick, 250 * kTick + 777, 400 * kTick, 650 * kTick};
  const std::map<Cycles, std::uint64_t> straight = Replay(moments, nullptr);
  ASSERT_EQ(straight.size(), moments.size());

  // Forward from near the start; back from later on; forward past it; back again.
  int runs = 0;
  const auto seeks = Replay(
      moments,
      [&](Backdrop& backdrop, ViewerHost& viewer) {
        backdrop.Then(50 * kTick, [&] { viewer.SeekTo(400 * kTick); });
        backdrop.Then(100 * kTick, [&] { viewer.SeekTo(100 * kTick); });
        backdrop.Then(50 * kTick, [&] { viewer.SeekTo(650 * kTick); });
        backdrop.Then(20 * kTick, [&] { viewer.SeekTo(250 * kTick + 777); });
      },
      &runs);
  EXPECT_EQ(runs, 3);
  for (const Cycles moment : moments) {
    ASSERT_TRUE(seeks.contains(moment)) << moment / kTick;
    EXPECT_EQ(seeks.at(moment), straight.at(moment)) << moment / kTick;
  }
}

TEST(ViewerHostTest, UnseenRunsNeitherShowNorSound) {
  const Recording recording = Kept();
  Backdrop backdrop;
  ViewerHost viewer(backdrop, recording.length, TestClock());
  viewer.SeekTo(600 * kTick);
  EXPECT_FALSE(viewer.ShowsFrames());
  viewer.Sound({10, 440.0, 4, 0});
  viewer.Present(Frame{320, 200, std::vector<std::uint32_t>(std::size_t{320} * 200)});
  EXPECT_TRUE(backdrop.sounds.empty());
  EXPECT_EQ(backdrop.presents, 0);
  // There, the last picture is shown and the sound comes again, on the back-end's clock.
  viewer.Wait(600 * kTick, 601 * kTick);
  EXPECT_EQ(backdrop.presents, 1);
  viewer.Sound({600 * kTick / kCyclesPerStep + 5, 440.0, 4, 0});
  ASSERT_EQ(backdrop.sounds.size(), 1U);
  EXPECT_LT(backdrop.sounds[0].startStep, 600 * kTick / kCyclesPerStep);
}

TEST(ViewerHostTest, KeysOfTheViewer) {
  using Command = ViewerHost::Command;
  struct Case {
    std::uint8_t scanCode;
    Command command;
    int value;
  };
  for (const Case c :
       {Case{57, Command::kPause, 0}, Case{52, Command::kStep, 0}, Case{4, Command::kSpeed, 4},
        Case{6, Command::kSpeed, 6}, Case{51, Command::kStepBack, 0}, Case{34, Command::kGoTo, 0},
        Case{23, Command::kInputDisplay, 0}, Case{75, Command::kBack, 5},
        Case{77, Command::kForward, 5}, Case{80, Command::kBack, 60},
        Case{72, Command::kForward, 60}, Case{71, Command::kStart, 0}, Case{79, Command::kEnd, 0},
        Case{20, Command::kTakeOver, 0}, Case{16, Command::kNone, 0}}) {
    const ViewerHost::Request request = ViewerHost::RequestOf(c.scanCode);
    EXPECT_EQ(request.command, c.command) << int{c.scanCode};
    EXPECT_EQ(request.value, c.value) << int{c.scanCode};
  }
}

// A PC in place of the program, for the viewer's own rules: it waits a quarter of a tick at a
// time and looks in after every wait, and it starts over at every seek back, as a replayed
// program does. The viewer's real clock goes on 100 ms at every reading, so that the viewer
// looks after the back-end, and takes its keys, while the PC runs unseen.
struct StandIn {
  static constexpr Cycles kMinute = 60 * kSecond;
  static constexpr Cycles kLength = 60 * kMinute;  // an hour's recording

  // Thrown from the back-end's wait while the viewer stands paused with no key to take: the
  // step is over, the PC where it was.
  struct Standing {};

  StandIn() : viewer(backdrop, kLength, TestClock(std::chrono::milliseconds(100))) {
    viewer.OnTakeOver([this] { takenOver = now; });
    backdrop.onWait = [this] {
      if (backdrop.keys.empty() && viewer.StandsStill()) throw Standing{};
    };
  }

  // One wait and one look. At the end, where a replay ends, the viewer's wait there, once the
  // back-end has a key for it.
  void Step() {
    try {
      if (now >= kLength) {
        if (backdrop.keys.empty()) {
          if (Seeking()) landed = now;
          return;
        }
        viewer.StartOver(viewer.WaitAtEnd(now));
        now = 0;
        ++runs;
        return;
      }
      const bool seeking = Seeking();
      const Cycles from = now;
      try {
        now = viewer.Wait(now, std::min(now + kTick / 4, kLength));
      } catch (const Standing&) {
        if (seeking && !Seeking()) landed = from;
        return;
      }
      if (seeking && !Seeking()) landed = from;
      live = viewer.TakeEvents(now);
    } catch (const SeekBack& back) {
      viewer.StartOver(back.target);
      now = 0;
      ++runs;
    }
  }
  // Steps on until `done`.
  void Until(const std::function<bool()>& done) {
    while (!done()) Step();
  }
  // Presses the key and steps on until the viewer has taken it: where the PC was then.
  Cycles Press(std::uint8_t scanCode) {
    backdrop.Press(scanCode);
    Until([this] { return backdrop.keys.empty(); });
    return now;
  }
  // Goes to `at` and stands there, seen.
  void GoTo(Cycles at) {
    viewer.SeekTo(at);
    Until([&] { return landed == at; });
    landed.reset();
  }
  bool Seeking() const { return viewer.SeekTarget().has_value(); }

  Backdrop backdrop;
  ViewerHost viewer;
  Cycles now = 0;
  std::optional<Cycles> landed;
  std::optional<Cycles> takenOver;
  std::vector<Event> live;
  int runs = 0;
};

constexpr std::uint8_t kLeft = 75, kRight = 77, kEnd = 79, kTakeOverKey = 20, kPauseKey = 57;

TEST(ViewerHostTest, RequestsMadeWhileASeekRunsCountFromWhereItGoes) {
  constexpr Cycles kMinute = StandIn::kMinute;
  constexpr Cycles kLength = StandIn::kLength;
  struct Case {
    const char* what;
    Cycles from;                     // where the viewer stands first
    std::vector<std::uint8_t> keys;  // pressed one after another, all but the first during the seek
    Cycles lands;                    // from where the PC was when the first was taken
    bool fromFirst = true;           // or from the recording's start
  };
  const Case cases[] = {
      {"End, then Left twice", 10 * kSecond, {kEnd, kLeft, kLeft}, kLength - 10 * kSecond, false},
      {"ten Lefts", 30 * kMinute, std::vector<std::uint8_t>(10, kLeft), -50 * kSecond},
      {"Left, then Right", 30 * kMinute, {kLeft, kRight}, 0},
      {"Right, then Left", 30 * kMinute, {kRight, kLeft}, 0},
      {"End, then Right", 10 * kSecond, {kEnd, kRight}, kLength, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandIn run;
    run.GoTo(c.from);
    std::optional<Cycles> first;
    for (const std::uint8_t key : c.keys) {
      const Cycles at = run.Press(key);
      if (!first) first = at;
      ASSERT_FALSE(run.landed) << "landed at " << *run.landed / kSecond << " s";
      // The next comes while the seek still runs, the PC some way on.
      run.Until([&] { return run.now != at; });
      ASSERT_TRUE(run.Seeking()) << run.now / kSecond << " s";
    }
    run.Until([&] { return run.landed.has_value(); });
    EXPECT_EQ(*run.landed, c.lands + (c.fromFirst ? *first : 0)) << *run.landed / kSecond << " s";
  }

  // Standing at the end, back twice: the second counts from the first.
  StandIn run;
  run.GoTo(kLength);
  run.Press(kLeft);  // taken at the end: the run starts over
  ASSERT_EQ(run.runs, 1);
  run.Press(kLeft);
  ASSERT_TRUE(run.Seeking());
  run.Until([&] { return run.landed.has_value(); });
  EXPECT_EQ(*run.landed, kLength - 10 * kSecond) << *run.landed / kSecond << " s";
}

TEST(ViewerHostTest, ATakeOverAskedForDuringASeekHappensWhereItGoesAndEndsIt) {
  constexpr Cycles kMinute = StandIn::kMinute;
  struct Case {
    const char* what;
    std::uint8_t seek;
    Cycles at;  // from where the PC was when the seek's key was taken
    bool fromThere = true;
  };
  for (const Case& c : {Case{"forward", kRight, 5 * kSecond}, Case{"back", kLeft, -5 * kSecond},
                        Case{"to the end", kEnd, StandIn::kLength, false}}) {
    SCOPED_TRACE(c.what);
    StandIn run;
    run.GoTo(30 * kMinute);
    const Cycles asked = run.Press(c.seek);
    run.Until([&] { return run.Seeking(); });
    // T, its letter and a key of the game, at one look while the PC runs unseen.
    run.backdrop.Press(kTakeOverKey);
    run.backdrop.keys.emplace_back(TextEvent{"t"});
    run.backdrop.Press(kRight);
    run.Until([&] { return run.backdrop.keys.empty(); });
    ASSERT_TRUE(run.Seeking());
    ASSERT_FALSE(run.takenOver);
    run.Until([&] { return run.takenOver.has_value(); });
    EXPECT_EQ(*run.takenOver, c.at + (c.fromThere ? asked : 0)) << *run.takenOver / kSecond << " s";
    // The seek is over: the picture is the player's game, and so is the key.
    EXPECT_TRUE(run.viewer.Live());
    EXPECT_FALSE(run.Seeking());
    EXPECT_TRUE(run.viewer.ShowsFrames());
    const int shown = run.backdrop.presents;
    run.viewer.Present(Frame{320, 200, std::vector<std::uint32_t>(std::size_t{320} * 200)});
    EXPECT_EQ(run.backdrop.presents, shown + 1);
    ASSERT_EQ(run.live.size(), 1U);
    const auto* key = std::get_if<KeyEvent>(run.live.data());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->scanCode, kRight);
  }

  // At the end of a game that went on there, the run goes there again and is taken over there.
  {
    StandIn run;
    run.viewer.GoesOnAtTheEnd(true);
    run.GoTo(StandIn::kLength);
    run.Press(kTakeOverKey);
    EXPECT_EQ(run.runs, 1);
    run.Until([&] { return run.takenOver.has_value(); });
    EXPECT_EQ(*run.takenOver, StandIn::kLength);
    EXPECT_TRUE(run.viewer.Live());
  }
  // Not where it quit: T does nothing there, the viewer's keys go on working.
  {
    StandIn run;
    run.GoTo(StandIn::kLength);
    run.backdrop.Press(kTakeOverKey);
    run.Press(kLeft);
    run.Until([&] { return run.landed.has_value(); });
    EXPECT_EQ(*run.landed, StandIn::kLength - 5 * kSecond);
    EXPECT_FALSE(run.takenOver);
    EXPECT_FALSE(run.viewer.Live());
  }

  // Paused, T hands over the very state shown, at the start of the tick shown, as --take-over
  // of that tick does; the strip then says whose the game is, and where it is recorded.
  for (const std::string where : {"", "nueva.rec"}) {
    StandIn run;
    run.viewer.RecordsTo(where);
    run.GoTo(30 * kMinute + kTick / 2);
    const Cycles paused = run.Press(kPauseKey);
    ASSERT_TRUE(run.viewer.Paused());
    run.Press(kTakeOverKey);
    run.Until([&] { return run.takenOver.has_value(); });
    EXPECT_EQ(*run.takenOver, ViewerHost::TickShownAt(paused) * kTick);
    EXPECT_EQ(run.viewer.StatusLine(), "JUEGAS T\u00da desde el tic " +
                                           std::to_string(*run.takenOver / kTick) + "  " +
                                           (where.empty() ? "sin grabar" : "grabando en " + where));
  }
}

// The kept game watched in the viewer and taken over with T at `tick` (the viewer's clock), the
// player holding `held` and pressing the right arrow at the take-over's own look, then playing
// on for a second and closing the window. What was recorded.
std::string TakenOver(Cycles tick, std::bitset<128> held, Cycles& at) {
  const Recording recording = Kept();
  Backdrop backdrop;
  backdrop.held = held;
  ViewerHost viewer(backdrop, recording.length, TestClock());
  std::ostringstream text;
  RecordingWriter writer(text, "taken.rec");
  const shell::Program* current = nullptr;
  ReplayHost replay(viewer, recording, [&] { return shell::StateChecksum(*current); });
  RecordingHost recorder(replay, [&]() -> RecordingHost::StateSums {
    shell::StateSums sums = shell::SplitStateChecksum(*current);
    return {sums.whole, std::move(sums.parts)};
  });
  viewer.OnTakeOver([&] { replay.TakeOver(); });
  replay.OnLive([&](Cycles live) {
    at = live;
    CarryOn(recording, replay, recording.header, writer, recorder, live);
  });
  backdrop.Then(tick * kTick, [&] {
    backdrop.Press(kTakeOverKey);
    backdrop.Press(kRight);
  });
  backdrop.Then(6 * kTick, [&] { backdrop.keys.emplace_back(KeyEvent{kRight, false}); });
  backdrop.Then(2 * kTick, [&] { backdrop.Press(57); });
  backdrop.Then(10 * kTick, [&] { throw WindowClosed{}; });
  platform::Machine machine(recorder, {ESTIRPE_BUILT_DATA, recording.header.seed});
  shell::Program program(machine);
  current = &program;
  try {
    shell::Run(program);
    recorder.End(machine.Now(), Ending::kQuit);
  } catch (const WindowClosed&) {
    recorder.End(machine.Now(), Ending::kClosed);
  } catch (const ReplayEnded&) {
  }
  return text.str();
}

// What a straight replay of `text` says at its end; a ReplayDiffers if it differs.
std::string Replayed(const std::string& text) {
  std::istringstream in(text);
  const Recording recording = ReadRecording(in, "taken.rec");
  Backdrop backdrop;
  const shell::Program* current = nullptr;
  ReplayHost replay(backdrop, recording, [&] { return shell::StateChecksum(*current); });
  platform::Machine machine(replay, {ESTIRPE_BUILT_DATA, recording.header.seed});
  shell::Program program(machine);
  current = &program;
  try {
    shell::Run(program);
    return replay.Conclude(machine.Now(), true);
  } catch (const ReplayEnded&) {
    return replay.Conclude(machine.Now(), false);
  }
}

TEST(ViewerHostTest, AGameTakenOverInTheViewerReplaysWithTheKeysHeldThenAndItsFirstInput) {
  // Where the kept game holds keys (O, the space bar) and its last seconds, to its last look.
  std::vector<Cycles> ticks;
  for (Cycles tick = 356; tick <= 404; tick += 3) ticks.push_back(tick);
  for (Cycles tick = 640; tick <= 700; tick += 2) ticks.push_back(tick);
  for (const Cycles tick : ticks) {
    for (const bool holding : {false, true}) {
      std::bitset<128> held;
      if (holding) held.set(24).set(57);
      Cycles at = -1;
      const std::string text = TakenOver(tick, held, at);
      ASSERT_GE(at, tick * kTick) << tick << ": not taken over";
      try {
        const std::string said = Replayed(text);
        EXPECT_EQ(said.rfind("replay matches at tick ", 0), 0U) << tick << ": " << said;
      } catch (const ReplayDiffers& differs) {
        ADD_FAILURE() << tick << (holding ? " holding O and space" : "") << ": " << differs.what();
      }
    }
  }

  // O held by the replay at tick 370 is let go unless the player holds it too.
  for (const bool holding : {false, true}) {
    Cycles at = -1;
    const std::string text =
        TakenOver(370, holding ? std::bitset<128>().set(24) : std::bitset<128>(), at);
    // Lines at the take-over's moment, one after another.
    const auto lines = [&](std::initializer_list<const char*> records) {
      std::string joined;
      for (const char* record : records)
        joined.append("\n").append(FormatMoment(at)).append(" ").append(record);
      return joined;
    };
    const std::size_t seam = text.find(lines({"takeover", "sum "}));
    ASSERT_NE(seam, std::string::npos) << text;
    const std::size_t letGo = text.find(lines({"up 24", "down 77\n"}), seam);
    EXPECT_EQ(letGo != std::string::npos, !holding) << text.substr(seam, 200);
  }
}

// The tick in the strip's line ("tic N de ..."), or -1.
std::int64_t TickIn(const std::string& line) {
  const std::size_t at = line.find("tic ");
  if (at == std::string::npos) return -1;
  return std::stoll(line.substr(at + 4));
}

// What a script sees at tick N of the kept game: the picture of `wait N` then `shot`, and the
// state that `--take-over N` hands over.
struct Seen {
  Frame picture;
  std::uint64_t handedOver = 0;
  Cycles takenAt = -1;
  std::string line;  // the viewer's strip, where the viewer saw it
};

// The headless host's inspector, keeping the shot it is asked for.
class Shooter : public headless::Inspector {
 public:
  explicit Shooter(const platform::Machine& machine) : machine_(machine) {}
  Frame Snapshot() override {
    shot = machine_.Snapshot();
    return shot;
  }
  std::string ScreenText() override { return {}; }
  std::string StateJson() override { return {}; }
  Frame shot;

 private:
  const platform::Machine& machine_;
};

// At the take-over: its moment and the state handed over are noted, and the run ends there.
std::function<void(Cycles)> NoteTheTakeOver(Seen& seen, const shell::Program* const& current) {
  return [&seen, &current](Cycles at) {
    seen.takenAt = at;
    seen.handedOver = shell::StateChecksum(*current);
    throw WindowClosed{};
  };
}

Seen ByScript(std::int64_t tick) {
  const Recording recording = Kept();
  Seen seen;
  {
    std::istringstream text("wait " + std::to_string(tick) + "\nshot " + ::testing::TempDir() +
                            "viewer-tick.png\n");
    headless::HeadlessHost script(headless::ParseScript(text, "look.txt"), {}, false);
    const shell::Program* current = nullptr;
    ReplayHost replay(script, recording, [&] { return shell::StateChecksum(*current); });
    platform::Machine machine(replay, {ESTIRPE_BUILT_DATA, recording.header.seed});
    shell::Program program(machine);
    current = &program;
    Shooter shooter(machine);
    script.SetInspector(&shooter);
    try {
      shell::Run(program);
    } catch (const ReplayEnded&) {
    }
    seen.picture = shooter.shot;
  }
  Backdrop backdrop;
  const shell::Program* current = nullptr;
  ReplayHost replay(backdrop, recording, [&] { return shell::StateChecksum(*current); });
  replay.TakeOverAt(tick * kTick);
  replay.OnLive(NoteTheTakeOver(seen, current));
  platform::Machine machine(replay, {ESTIRPE_BUILT_DATA, recording.header.seed});
  shell::Program program(machine);
  current = &program;
  try {
    shell::Run(program);
  } catch (const WindowClosed&) {
  }
  return seen;
}

// The kept game watched in the viewer: a second in, paused, G and `tick` typed and Enter; once
// there, what it shows, and T.
Seen ByViewer(std::int64_t tick) {
  const Recording recording = Kept();
  Backdrop backdrop;
  ViewerHost viewer(backdrop, recording.length, TestClock());
  Seen seen;
  backdrop.Then(18 * kTick, [&] {
    backdrop.Press(kPauseKey);
    backdrop.Press(34);
    backdrop.keys.emplace_back(TextEvent{"g"});
    backdrop.keys.emplace_back(TextEvent{std::to_string(tick)});
    backdrop.Press(28);
  });
  // Paused there, the back-end's clock goes on while the PC's stands.
  backdrop.Then(5 * kTick, [&] {
    if (viewer.Paused() && !viewer.SeekTarget()) seen.line = viewer.StatusLine();
    seen.picture = backdrop.last;
    backdrop.Press(kTakeOverKey);
  });
  for (bool again = true; again;) {
    again = false;
    const shell::Program* current = nullptr;
    ReplayHost replay(viewer, recording, [&] { return shell::StateChecksum(*current); });
    viewer.OnTakeOver([&] { replay.TakeOver(); });
    replay.OnLive(NoteTheTakeOver(seen, current));
    platform::Machine machine(replay, {ESTIRPE_BUILT_DATA, recording.header.seed});
    shell::Program program(machine);
    current = &program;
    try {
      shell::Run(program);
    } catch (const WindowClosed&) {
    } catch (const ReplayEnded&) {
    } catch (const SeekBack& seek) {
      viewer.StartOver(seek.target);
      again = true;
    }
  }
  return seen;
}

TEST(ViewerHostTest, PausedAtATickItShowsWhatAScriptsShotThereShowsAndTakesItOverThere) {
  // Back and forth from a second in; where the kept game holds keys, and where it takes input
  // between two ticks' starts; its last ticks.
  for (const std::int64_t tick : {2, 10, 300, 371, 372, 390, 655, 700}) {
    SCOPED_TRACE(tick);
    const Seen script = ByScript(tick);
    const Seen viewer = ByViewer(tick);
    ASSERT_FALSE(viewer.line.empty()) << "not paused there";
    EXPECT_EQ(TickIn(viewer.line), tick) << viewer.line;
    EXPECT_TRUE(viewer.picture.pixels == script.picture.pixels);
    ASSERT_EQ(script.takenAt, tick * kTick);
    EXPECT_EQ(viewer.takenAt, script.takenAt);
    EXPECT_EQ(viewer.handedOver, script.handedOver);
  }
}

TEST(ViewerHostTest, PlayingTheStripShowsTheRunningTick) {
  const Recording recording = Kept();
  Backdrop backdrop;
  ViewerHost viewer(backdrop, recording.length, TestClock());
  // In the game, where the PC waits a tick at a time: at each wait, the tick that the picture
  // shown is a script's shot of, as the PC stands (at x1 the back-end's clock is the PC's).
  std::vector<std::pair<std::int64_t, std::int64_t>> ticks;
  backdrop.Then(300 * kTick, [] {});
  for (int i = 0; i < 40; ++i) {
    backdrop.Then(kTick, [&] {
      ticks.emplace_back(TickIn(viewer.StatusLine()), ViewerHost::TickShownAt(backdrop.at));
    });
  }
  backdrop.Then(kTick, [&] { throw WindowClosed{}; });
  const shell::Program* current = nullptr;
  ReplayHost replay(viewer, recording, [&] { return shell::StateChecksum(*current); });
  platform::Machine machine(replay, {ESTIRPE_BUILT_DATA, recording.header.seed});
  shell::Program program(machine);
  current = &program;
  EXPECT_THROW(shell::Run(program), WindowClosed);
  ASSERT_EQ(ticks.size(), 40U);
  for (const auto& [shown, running] : ticks) EXPECT_EQ(shown, running);
  EXPECT_GE(ticks.back().first - ticks.front().first, 39);
}

TEST(ViewerHostTest, KeysForExactPlaces) {
  // G and what is typed after it: a tick, a time; anything else goes nowhere.
  struct Typed {
    const char* text;
    std::optional<Cycles> place;
  };
  for (const Typed& t :
       {Typed{"1234", 1233 * kTick}, Typed{"1", 0}, Typed{"0", 0}, Typed{"1:05", 65 * kSecond},
        Typed{"1:02:03", 3723 * kSecond}, Typed{"1:60", std::nullopt}, Typed{":5", std::nullopt},
        Typed{"5:", std::nullopt}, Typed{"1:2:3:4", std::nullopt}, Typed{"", std::nullopt},
        Typed{"12a", std::nullopt}}) {
    EXPECT_EQ(ViewerHost::PlaceOf(t.text), t.place) << t.text;
  }

  constexpr Cycles kMinute = StandIn::kMinute;
  const auto type = [](StandIn& run, const std::string& text) {
    run.backdrop.Press(34);
    run.backdrop.keys.emplace_back(TextEvent{"g"});
    run.backdrop.keys.emplace_back(TextEvent{text});
    run.Press(28);
  };
  {
    // Typed while it plays: there, the tick typed in the strip, playing on.
    StandIn run;
    type(run, "20000");
    run.Until([&] { return run.landed.has_value(); });
    EXPECT_EQ(*run.landed, ViewerHost::MomentShowing(20000));
    EXPECT_FALSE(run.viewer.Paused());
    EXPECT_EQ(TickIn(run.viewer.StatusLine()), 20000) << run.viewer.StatusLine();
    run.Until([&] { return TickIn(run.viewer.StatusLine()) == 20001; });
    // A comma: one tick back, paused, by running there again from the start.
    run.landed.reset();
    run.Press(51);
    run.Until([&] { return run.landed.has_value(); });
    EXPECT_EQ(run.runs, 1);
    EXPECT_EQ(*run.landed, ViewerHost::MomentShowing(20000));
    EXPECT_TRUE(run.viewer.Paused());
    EXPECT_EQ(TickIn(run.viewer.StatusLine()), 20000);
    // A full stop: the next again.
    run.Press(52);
    run.Until([&] { return TickIn(run.viewer.StatusLine()) == 20001; });
    EXPECT_TRUE(run.viewer.Paused());
    // A time, paused: there it stands.
    run.landed.reset();
    type(run, "30:00");
    run.Until([&] { return run.landed.has_value(); });
    EXPECT_EQ(*run.landed, 30 * kMinute);
    EXPECT_TRUE(run.viewer.StandsStill());
  }
  {
    // Esc leaves the typing; while typing the digits choose no speed; backspace takes one back.
    StandIn run;
    run.GoTo(kMinute);
    run.backdrop.Press(34);
    run.backdrop.keys.emplace_back(TextEvent{"g"});
    run.backdrop.Press(3);
    run.backdrop.keys.emplace_back(TextEvent{"29"});
    run.Press(14);
    EXPECT_NE(run.viewer.StatusLine().find("ir a: 2_"), std::string::npos)
        << run.viewer.StatusLine();
    EXPECT_EQ(run.viewer.CurrentSpeed(), ViewerHost::Speed{});
    run.Press(1);
    EXPECT_EQ(run.viewer.StatusLine().find("ir a"), std::string::npos);
    EXPECT_FALSE(run.Seeking());
    EXPECT_FALSE(run.viewer.Paused());
  }
  {
    // The input display: the keys the replay holds, in the strip, as I turns it on and off.
    StandIn run;
    std::bitset<128> held;
    held.set(72).set(57).set(24);
    run.viewer.KeysFrom([&] { return held; });
    run.Press(23);
    EXPECT_NE(run.viewer.StatusLine().find("  teclas: O Espacio \u2191"), std::string::npos)
        << run.viewer.StatusLine();
    held.reset();
    run.Step();
    EXPECT_NE(run.viewer.StatusLine().find("  teclas: ninguna"), std::string::npos);
    run.Press(23);
    EXPECT_EQ(run.viewer.StatusLine().find("teclas"), std::string::npos);
  }
}

TEST(ViewerHostTest, SlowMotionRunsTheBackEndLongerThanThePc) {
  // The back-end's clock against the PC's over a tick of it, as - steps down from x1 and + up.
  Backdrop backdrop;
  ViewerHost viewer(backdrop, 3600 * kSecond, TestClock());
  Cycles now = 0;
  Cycles inner = 0;
  const auto tick = [&] {
    const Cycles before = backdrop.waited;
    now = viewer.Wait(now, now + kTick);
    viewer.TakeEvents(now);
    inner = backdrop.waited - before;
  };
  tick();
  EXPECT_EQ(inner, kTick);
  EXPECT_NE(viewer.StatusLine().find("  x1"), std::string::npos) << viewer.StatusLine();
  backdrop.Press(12);
  tick();
  tick();
  EXPECT_EQ(inner, 2 * kTick);
  EXPECT_NE(viewer.StatusLine().find("  x1/2"), std::string::npos) << viewer.StatusLine();
  backdrop.Press(74);
  tick();
  tick();
  EXPECT_EQ(inner, 4 * kTick);
  EXPECT_NE(viewer.StatusLine().find("  x1/4"), std::string::npos) << viewer.StatusLine();
  // No slower than that; + goes back up.
  backdrop.Press(12);
  tick();
  tick();
  EXPECT_EQ(inner, 4 * kTick);
  backdrop.Press(13);
  backdrop.Press(13);
  tick();
  tick();
  EXPECT_EQ(inner, kTick);
  EXPECT_EQ(viewer.CurrentSpeed(), ViewerHost::Speed{});
}

}  // namespace
}  // namespace estirpe::host::record
