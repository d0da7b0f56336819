#pragma once
// Plays a recording back around any host: the inner host paces time (the window at real
// speed, headless as fast as it goes) and may look on (a script's shots), but its own input
// never reaches the PC; the recorded events come in at their recorded moments, and every
// recorded checksum is checked against the PC's state at the same moment.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/ForwardingHost.h"
#include "host/record/Recording.h"

namespace estirpe::host::record {

// The run no longer does what was recorded.
class ReplayDiffers : public std::runtime_error {
 public:
  ReplayDiffers(Cycles at, const std::string& what)
      : std::runtime_error("replay differs at tick " + std::to_string(at / kCyclesPerTick) + ": " +
                           what),
        at_(at) {}
  Cycles At() const { return at_; }

 private:
  Cycles at_;
};

// Thrown from a wait once the recording has nothing more to give.
struct ReplayEnded {};

class ReplayHost : public ForwardingHost {
 public:
  using StateChecksum = std::function<std::uint64_t()>;
  // What the replay may say beyond "matches" or "differs"; any of them may be left empty.
  struct StateNotes {
    // The state's parts now, as hex digits as a recording carries them.
    std::function<std::string()> parts;
    // What differs between recorded parts and these, for a person; empty if nothing shows.
    std::function<std::string(std::string_view recorded, std::string_view now)> differences;
    // How a game on now stands ("score 15, lives 2"); empty when none is.
    std::function<std::string()> standing;
  };

  // Reads the recording's records again from its start, as the replay comes to them.
  ReplayHost(Host& inner, const Recording& recording, StateChecksum checksum,
             StateNotes notes = {});

  // Hands the game to the player at the next look: from then on the inner host's input
  // reaches the PC and nothing more is checked. `live` is told at once, with the moment. The
  // keys the replay holds then that the inner host's input does not are let go, as input of
  // the first live look.
  void TakeOver() { takeOverWanted_ = true; }
  // Takes the game over by itself on reaching `at`, and until then leaves the inner host out
  // entirely: a headless script then starts there, as if the run began at that moment.
  void TakeOverAt(Cycles at) { takeOverAt_ = at; }
  using LiveSink = std::function<void(Cycles at)>;
  void OnLive(LiveSink live) { live_ = std::move(live); }
  bool Live() const { return isLive_; }
  // The records replayed so far, from the recording's start: what a recording carried on from
  // here starts with.
  std::size_t RecordsReplayed() const { return replayed_; }
  // The moment of the last checksum found the same, if any.
  std::optional<Cycles> LastChecked() const { return lastChecked_; }

  // Throws ReplayEnded at the recorded end (or after the last record of a cut recording),
  // ReplayDiffers when the run has passed a recorded moment without stopping there.
  Cycles Wait(Cycles now, Cycles deadline) override;
  // Throws ReplayDiffers when a recorded checksum does not match. Hands a moment's events over
  // at most kMostEventsAtOnce at a time, the rest at once after (EventsPending).
  std::vector<Event> TakeEvents(Cycles now) override;
  bool EventsPending() const override { return isLive_ ? Inner().EventsPending() : morePending_; }

  // After the run has stopped at `now` (`quit`: the program ended by itself): the line that
  // says what the replay checked and found the same, and how the run ended. Throws
  // ReplayDiffers when the end differs from the recorded one.
  std::string Conclude(Cycles now, bool quit) const;
  // The same line when the replay's own window was closed at `now`, before the recording's end.
  std::string ConcludeClosed(Cycles now) const;

 private:
  // The input records kept for a message: those since the last checksum that matched.
  static constexpr std::size_t kRecentInputs = 64;
  // The most events handed over in one part, so that a moment with any number of them (a
  // damaged or made-up recording) costs no more memory than a few.
  static constexpr std::size_t kMostEventsAtOnce = 1024;
  // The state before a moment's input, kept when its events are handed over in parts: a
  // checksum at that moment, after some of them, is still of the state before them all.
  struct MomentState {
    std::uint64_t sum = 0;
    std::string parts;
  };

  const Record* Next() const { return next_ ? &*next_ : nullptr; }
  void Advance() {
    next_ = reader_.Next();
    ++replayed_;
  }
  // Goes live at `at` if the game is to be taken over there; says whether it is live.
  bool GoLive(Cycles at);
  // A live look: the keys let go at the take-over, if not yet taken, then the inner host's input.
  std::vector<Event> LiveEvents(Cycles now);
  // Why the state at `checked` (a checksum or the end) differs, with the input that led there;
  // `before`: the state it is checked against, if not the state now.
  ReplayDiffers StateDiffers(Cycles now, const Record& checked, const char* what,
                             const MomentState* before = nullptr) const;
  MomentState StateNow() const;
  std::string UpToLastCheck(const std::string& how) const;

  const Recording& recording_;
  StateChecksum checksum_;
  StateNotes notes_;
  RecordReader reader_;
  std::optional<Record> next_;
  std::size_t replayed_ = 0;
  bool takeOverWanted_ = false;
  std::optional<Cycles> takeOverAt_;
  bool isLive_ = false;
  LiveSink live_;
  std::bitset<128> held_;     // the keys the replayed input holds down
  std::vector<Event> letGo_;  // their releases at the take-over, for the first live look
  // The last checksum found the same: its moment and line, and how a game stood then.
  std::optional<Cycles> lastChecked_;
  int lastCheckedLine_ = 0;
  std::string lastStanding_;
  std::deque<Record> recent_;  // the input since, the latest kRecentInputs of it
  std::size_t recentDropped_ = 0;
  bool morePending_ = false;                 // the moment's records go on in the next part
  std::optional<MomentState> beforeMoment_;  // while they do
};

}  // namespace estirpe::host::record
