// Watching a replay: the viewer's keys, and seeks that land on the very state a straight replay
// has at that moment, forward or back, however often.

#include "host/record/ViewerHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "host/record/ReplayHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/StateChecksum.h"

namespace estirpe::host::record {
namespace {

constexpr Cycles kTick = kCyclesPerTick;

// The back-end, on the virtual clock: every wait runs out at once, and one after another, each
// a while of its own clock after the one before, it does something to the viewer (as a key
// would). Its clock runs with the PC's at x1, and stands still while the PC runs unseen.
class Backdrop : public Host {
 public:
  Cycles Wait(Cycles /*now*/, Cycles deadline) override {
    while (next_ < acts_.size() && deadline >= last_ + acts_[next_].first) {
      last_ = deadline;
      acts_[next_++].second();
    }
    return deadline;
  }
  std::vector<Event> TakeEvents(Cycles) override { return {}; }
  void Present(const Frame&) override { ++presents; }
  void Sound(const SpeakerEntry& entry) override { sounds.push_back(entry); }

  void Then(Cycles after, std::function<void()> act) { acts_.emplace_back(after, std::move(act)); }
  int presents = 0;
  std::vector<SpeakerEntry> sounds;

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
  ViewerHost viewer(backdrop, recording.length);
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
  ViewerHost viewer(backdrop, recording.length);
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
        Case{6, Command::kSpeed, 0}, Case{75, Command::kBack, 5}, Case{77, Command::kForward, 5},
        Case{80, Command::kBack, 60}, Case{72, Command::kForward, 60}, Case{71, Command::kStart, 0},
        Case{79, Command::kEnd, 0}, Case{20, Command::kTakeOver, 0}, Case{16, Command::kNone, 0}}) {
    const ViewerHost::Request request = ViewerHost::RequestOf(c.scanCode);
    EXPECT_EQ(request.command, c.command) << int{c.scanCode};
    EXPECT_EQ(request.value, c.value) << int{c.scanCode};
  }
}

}  // namespace
}  // namespace estirpe::host::record
