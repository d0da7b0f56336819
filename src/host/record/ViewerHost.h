#pragma once
// The viewer of a replay: between the replay and the host that shows it, it takes the
// viewer's keys (the player's never reach the PC in a replay) and does what they ask: pause,
// one tick at a time either way, faster or slower, back and forth, to a tick or a time typed
// in its strip, the keys the replay holds shown there, a take-over. Going forward is the
// replay run on fast, unseen; going back is the run started over from its start (SeekBack)
// and run on to the moment asked for, so every checksum on the way is checked again.
//
// The host behind it sees a clock of its own that runs with real time whatever the replay
// does, so that it never sleeps for a jump ahead; at speed x1 and before any key, that clock
// is the PC's, and what it is sent is what a plain replay sends.
//
// A key pressed while a seek runs counts from where the seek goes, not from where the unseen
// run has got to: the player asked from there. A take-over asked for then happens there.
//
// A tick means what a script's `wait` and --take-over mean by it: paused at "tic N", the
// picture is the one a script's `wait N` then `shot` writes, and T takes the game over at
// that tick's start, as --take-over N does.

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/ForwardingHost.h"

namespace estirpe::host::record {

// Thrown from a wait when the viewer asks for a moment before now: the run starts over and
// runs on to `target` unseen (ViewerHost::StartOver).
struct SeekBack {
  Cycles target = 0;
};

class ViewerHost : public ForwardingHost {
 public:
  // A speed: the PC's time over the real time, `times` / `over`; `times` 0 is as fast as the
  // machine goes.
  struct Speed {
    int times = 1;
    int over = 1;
    friend bool operator==(const Speed&, const Speed&) = default;
  };
  // Slowest first, as + and - step through them; the keys 1 to 5 choose x1 to the fastest.
  static constexpr std::array<Speed, 7> kSpeeds = {
      {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {0, 1}}};
  static constexpr std::size_t kFirstKeyedSpeed = 2;

  // The real time, read to bring the host behind's clock up to it and to look after it while
  // the PC runs unseen: the steady clock, unless a test gives its own.
  using RealClock = std::function<std::chrono::steady_clock::time_point()>;

  // `length`: the recording's last moment.
  ViewerHost(Host& inner, Cycles length, RealClock realClock = {});

  // What a key asks for (a PC scan code, pressed), or nothing.
  enum class Command {
    kNone,
    kPause,
    kStep,
    kStepBack,
    kSpeed,
    kFaster,
    kSlower,
    kBack,
    kForward,
    kStart,
    kEnd,
    kGoTo,
    kInputDisplay,
    kTakeOver
  };
  struct Request {
    Command command = Command::kNone;
    int value = 0;  // the index in kSpeeds for kSpeed, the seconds for kBack and kForward
  };
  static Request RequestOf(std::uint8_t scanCode);

  // The tick a moment shows, as a script's `wait` and --take-over count them: the PC standing
  // at `at` shows the picture that a look at the next tick's start finds, so that tick.
  static std::int64_t TickShownAt(Cycles at) { return at / kCyclesPerTick + 1; }
  // Where to stand to show `tick`: the moment the PC has just looked in at the tick before.
  static Cycles MomentShowing(std::int64_t tick) {
    return std::max<std::int64_t>(tick - 1, 0) * kCyclesPerTick;
  }
  // What is typed after G: a tick ("1234") or a time ("1:05", "1:02:03"); the moment to
  // stand at, or nothing when it is neither.
  static std::optional<Cycles> PlaceOf(const std::string& typed);
  // A PC scan code as the input display names it.
  static std::string KeyName(std::uint8_t scanCode);

  // One key hands the game over: `takeOver` is called then (during a seek, once it is there;
  // paused, at the start of the tick shown), and from then on this host only passes
  // everything on, at real speed, the strip saying whose the game is. The input that came
  // with the key or after it comes in at the first live look.
  void OnTakeOver(std::function<void()> takeOver) { takeOver_ = std::move(takeOver); }
  // Where a game taken over is recorded, as the strip then says it ("grabando en" it); empty:
  // it is not recorded.
  void RecordsTo(std::string where) { recordsTo_ = std::move(where); }
  // The keys the replayed input holds, for the input display (I).
  void KeysFrom(std::function<std::bitset<128>()> held) { keysHeld_ = std::move(held); }
  // Whether the recorded game went on at its end (it did not quit there): then the key that
  // takes over works at the end too, where the run is over, by running there again unseen.
  void GoesOnAtTheEnd(bool goesOn) { goesOnAtTheEnd_ = goesOn; }
  // The run has started again from its start after a SeekBack: it goes unseen to `target`.
  void StartOver(Cycles target);
  // At the recording's end: waits, showing the last picture, for a key that goes back (the
  // moment to start over for) or for the window to close (WindowClosed from the host).
  Cycles WaitAtEnd(Cycles now);

  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override;
  void Present(const Frame& frame) override;
  // Not while it runs unseen; from the moment it is there, the picture of that moment.
  bool ShowsFrames() const override {
    return !(target_ && now_ < *target_) && Inner().ShowsFrames();
  }
  void Sound(const SpeakerEntry& entry) override;
  // Just there after a seek: the PC looks in at that very moment.
  bool WantsLook() const override { return landed_; }

  // Goes to `target` as the keys do, from where the PC stands now.
  void SeekTo(Cycles target) { Seek(target, now_); }

  // For tests: where the viewer stands.
  bool Paused() const { return paused_; }
  // Paused with nothing asked for: no step, no seek.
  bool StandsStill() const { return paused_ && !stepTo_ && !target_ && !startOver_; }
  Speed CurrentSpeed() const { return speed_; }
  std::optional<Cycles> SeekTarget() const { return target_; }
  bool Live() const { return live_; }
  // The strip's line as last shown.
  const std::string& StatusLine() const { return status_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Where the player asked to be: a seek's target while it runs, else where the PC stands.
  Cycles Asked(Cycles now) const;
  // The tick the strip shows: the one asked for, the last at the end.
  std::int64_t ShownTick(Cycles now) const;
  // There after a seek: its last picture shown, and a take-over asked for on the way done.
  void Land(Cycles now);
  void GoLive();

  // Lets the host behind run for `cycles` of its clock, or less if it stops sooner; the
  // cycles its clock went on.
  Cycles RunInner(Cycles cycles);
  // Lets the host behind take its events and show the picture, its clock brought up to real
  // time: while the PC runs unseen, stands still, or runs as fast as it goes.
  void LookAfterInner(Cycles now, bool present);
  // Whether `every` has gone by since the last look (the clock read at some waits only).
  bool LookDue(std::chrono::milliseconds every);
  void Handle(const std::vector<Event>& events, Cycles now);
  // A key or a typed text while a place is typed after G.
  void Type(const Event& event, Cycles now);
  void Do(Request request, Cycles now);
  void Seek(Cycles target, Cycles now);
  void ShowWhere(Cycles now);
  void Show(const std::string& line);

  Cycles length_;
  Cycles clock_ = 0;  // the host behind's clock
  Cycles now_ = 0;    // the PC's, as last seen
  Speed speed_;
  bool paused_ = false;
  std::optional<Cycles> stepTo_;  // a step asked for while paused
  std::optional<Cycles> target_;  // going unseen to this moment
  std::optional<Frame> unshown_;  // the last picture while unseen, shown once it is over
  bool atEnd_ = false;
  bool landed_ = false;
  bool live_ = false;
  bool takeOverThere_ = false;  // asked for during a seek, to happen at its target
  bool goesOnAtTheEnd_ = false;
  bool showsKeys_ = false;
  std::optional<std::string> typed_;  // a place typed after G, until Enter or Esc
  std::optional<Cycles> liveFrom_;    // where the game was taken over, once it is live
  std::vector<Event> afterTakeOver_;  // the input that came with the take-over or after it
  std::optional<Cycles> startOver_;   // a seek back asked for, thrown at the next wait
  RealClock realClock_;
  Clock::time_point lastLook_;
  unsigned waits_ = 0;  // counted, to read the clock at some of them only
  std::string status_;
  std::string recordsTo_;
  std::function<std::bitset<128>()> keysHeld_;
  std::function<void()> takeOver_;
};

}  // namespace estirpe::host::record
