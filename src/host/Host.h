#pragma once
// The narrow interface between the emulated PC and whatever shows, sounds and feeds it.
// A host knows nothing of the PC: it gets finished frames and speaker entries, paces the PC's
// clock and hands back key events. Everything above it talks to the host only through this class.

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace estirpe::host {

// Time is counted in cycles of the PC's 1193182 Hz timer input since the program began.
using Cycles = std::int64_t;
inline constexpr Cycles kTimerHz = 1193182;
inline constexpr Cycles kCyclesPerStep = 2048;   // one step of the speaker queue
inline constexpr Cycles kCyclesPerTick = 65536;  // one BIOS timer tick (18.2065 per second)
inline constexpr Cycles kStepsPerTick = kCyclesPerTick / kCyclesPerStep;

// A finished picture, 0xRRGGBB per pixel, row by row. 320x200, or 640x200 in 80 columns.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// A key went down or up, by PC scan code (1..127). Auto-repeat sends further downs.
struct KeyEvent {
  std::uint8_t scanCode = 0;
  bool down = false;
};

// Characters typed, as the player's layout gives them (UTF-8). Follows the key's KeyEvent.
struct TextEvent {
  std::string utf8;
};

using Event = std::variant<KeyEvent, TextEvent>;

// One entry of the speaker queue: it starts at `startStep` (steps since the program began),
// sounds `frequency` Hz (0: a rest) for `soundSteps`, then is silent for `silentSteps`.
struct SpeakerEntry {
  std::int64_t startStep = 0;
  double frequency = 0.0;
  std::int32_t soundSteps = 0;
  std::int32_t silentSteps = 0;
};

// Thrown from any host call once the player has closed the window: the program ends at once.
struct WindowClosed {};

// Thrown from a wait once a signal has asked the program to stop (Ctrl-C, kill, the terminal
// gone): the run ends there, its outputs finished.
struct Interrupted {
  int signal = 0;
};

// Thrown from a wait once the window's display is gone (the X server died, its connection
// broke): the run ends there as a failure, its outputs finished.
class DisplayLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  // The emulated PC keeps its own clock; a host only paces it. Lets emulated time run from
  // `now` towards `deadline` (always later than `now`): a real-time host sleeps until real time
  // reaches it, the headless host does not sleep at all. Returns the moment at which time
  // stopped: `deadline`, or earlier (but later than `now`) when input came in to be taken.
  virtual Cycles Wait(Cycles now, Cycles deadline) = 0;
  // The input that the PC takes in at `now`. Asked once each time the clock has moved, at its
  // first look after a wait, so that the moment of every event is a moment of the emulated
  // clock that a replay can reproduce.
  virtual std::vector<Event> TakeEvents(Cycles now) = 0;
  // Whether the last TakeEvents left more input for the same moment: a host that hands over a
  // moment's input in parts, so that its memory stays bounded however much there is, is asked
  // again at once, at the same moment, before the clock moves.
  virtual bool EventsPending() const { return false; }
  // A new picture to show; called only when the picture has changed.
  virtual void Present(const Frame& frame) = 0;
  // Whether this host shows pictures at all; one that does not is never sent any, so that
  // nothing is drawn for nobody.
  virtual bool ShowsFrames() const { return true; }
  // An entry has been queued on the speaker. Entries come in order of their start.
  virtual void Sound(const SpeakerEntry& entry) = 0;
  // The program has ended by itself: a host that sounds lets the last of it be heard.
  virtual void PlayOut() {}
  // Whether the PC should look in now, though nothing came in: a host that stops a wrapper's
  // wait early asks it to hand the stop on (a replay's viewer there after a seek).
  virtual bool WantsLook() const { return false; }
  // A line about the run, shown beside the picture, never over it (a replay's place and
  // speed); empty: none. A host that shows nothing ignores it.
  virtual void ShowStatus(const std::string& /*line*/) {}
  // The keys (by PC scan code) that this host's input holds down now: what a game taken over
  // from a replay goes on with. A script starts with none held.
  virtual std::bitset<128> KeysHeld() const { return {}; }
};

}  // namespace estirpe::host
