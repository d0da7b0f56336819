#pragma once
// The viewer of a replay: between the replay and the host that shows it, it takes the
// viewer's keys (the player's never reach the PC in a replay) and does what they ask: pause,
// one tick at a time, faster, back and forth, a take-over. Going forward is the replay run on
// fast, unseen; going back is the run started over from its start (SeekBack) and run on to the
// moment asked for, so every checksum on the way is checked again.
//
// The host behind it sees a clock of its own that runs with real time whatever the replay
// does, so that it never sleeps for a jump ahead; at speed x1 and before any key, that clock
// is the PC's, and what it is sent is what a plain replay sends.
//
// A key pressed while a seek runs counts from where the seek goes, not from where the unseen
// run has got to: the player asked from there. A take-over asked for then happens there.

#include <array>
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
  // The speeds, as the keys 1 to 5 choose them; 0 is as fast as the machine goes.
  static constexpr std::array<int, 5> kSpeeds = {1, 2, 4, 8, 0};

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
    kSpeed,
    kFaster,
    kSlower,
    kBack,
    kForward,
    kStart,
    kEnd,
    kTakeOver
  };
  struct Request {
    Command command = Command::kNone;
    int value = 0;  // the speed for kSpeed, the seconds for kBack and kForward
  };
  static Request RequestOf(std::uint8_t scanCode);

  // One key hands the game over: `takeOver` is called then (during a seek, once it is there),
  // and from then on this host only passes everything on, at real speed, with nothing shown
  // about the replay. The input that came with the key or after it comes in at the first live
  // look.
  void OnTakeOver(std::function<void()> takeOver) { takeOver_ = std::move(takeOver); }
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
  int Speed() const { return speed_; }
  std::optional<Cycles> SeekTarget() const { return target_; }
  bool Live() const { return live_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Where the player asked to be: a seek's target while it runs, else where the PC stands.
  Cycles Asked(Cycles now) const;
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
  void Do(Request request, Cycles now);
  void Seek(Cycles target, Cycles now);
  void ShowWhere(Cycles now);

  Cycles length_;
  Cycles clock_ = 0;  // the host behind's clock
  Cycles now_ = 0;    // the PC's, as last seen
  int speed_ = 1;
  bool paused_ = false;
  std::optional<Cycles> stepTo_;  // a step asked for while paused
  std::optional<Cycles> target_;  // going unseen to this moment
  std::optional<Frame> unshown_;  // the last picture while unseen, shown once it is over
  bool atEnd_ = false;
  bool landed_ = false;
  bool live_ = false;
  bool takeOverThere_ = false;  // asked for during a seek, to happen at its target
  bool goesOnAtTheEnd_ = false;
  std::vector<Event> afterTakeOver_;  // the input that came with the take-over or after it
  std::optional<Cycles> startOver_;   // a seek back asked for, thrown at the next wait
  RealClock realClock_;
  Clock::time_point lastLook_;
  unsigned waits_ = 0;  // counted, to read the clock at some of them only
  std::string status_;
  std::function<void()> takeOver_;
};

}  // namespace estirpe::host::record
