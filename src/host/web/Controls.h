#pragma once
// The page's own controls for touch screens, and the pads the page reads, as the web host sees
// them: which are there, which the page shows, and how their presses become key events. Which
// key a press means is the program's business, asked through a ProgramView at the press.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "host/Pad.h"

namespace estirpe::host::web {

// The on-screen controls, by what they do; the page names them as in kControlNames.
enum class Control : std::uint8_t {
  kUp,  // the direction pad's four directions; a diagonal holds two
  kDown,
  kLeft,
  kRight,
  kClub,
  kPause,
  kMenu1,
  kMenu2,
  kMenu3,
  kMenu4,
  kMenu5,
  kEsc,
  kGoOn,
};
inline constexpr std::array<std::string_view, 13> kControlNames = {
    "up",     "down",   "left",   "right",  "club", "pause", "menu-1",
    "menu-2", "menu-3", "menu-4", "menu-5", "esc",  "go-on"};
std::optional<Control> ControlNamed(std::string_view name);

// A pad's input by the page's name for it: "a", "start", "up"...
std::optional<PadInput> PadInputNamed(std::string_view name);

// Which set of controls the page shows: what the program waits for now.
enum class Panel : std::uint8_t {
  kNone,     // nothing to press: a screen being drawn, the end
  kMenu,     // the menu's five choices
  kGame,     // the direction pad, the club, pause and Esc
  kKeys,     // the keys being redefined: the pad, the club and pause, which press the keys set now
  kGoOn,     // a key to go on
  kRecords,  // a key to go on, from the record table, with a word on what the tabs share
  kName,     // the name of a record, typed on the device's own keyboard
};
std::string_view PanelName(Panel panel);

// What the host asks of the program about its controls. Read only while the program waits.
class ProgramView {
 public:
  ProgramView() = default;
  ProgramView(const ProgramView&) = delete;
  ProgramView& operator=(const ProgramView&) = delete;
  virtual ~ProgramView() = default;

  // The scan code (1..127) a press means now, or 0 for none.
  virtual std::uint8_t KeyOf(Control control) const = 0;
  virtual std::uint8_t KeyOf(PadInput input) const = 0;
  virtual Panel Wanted() const = 0;
  // Changes whenever the program has moved on (another screen or keyboard handler, a key
  // taken by the menu): a key tapped before a change has been seen once it has come.
  virtual std::uint64_t Progress() const = 0;
};

// The key events of the controls and pads. Presses of the same key by several fingers or
// pads share it: it goes up when the last lets go. A key let go is held on a while, so that a
// quick tap is seen: every control's for a few ticks, as the game reads its keys once a frame;
// a menu choice's, Esc's and the key to go on's until the program has moved on, as the menu reads
// its keys only between tunes (at most kLongestTap).
class ControlKeys {
 public:
  // The least a control's key stays down, in emulated time.
  static constexpr Cycles kShortestTap = 3 * kCyclesPerTick;
  static constexpr Cycles kLongestTap = 10 * kTimerHz;

  // `source` names what presses: a control or a pad's input ("club", "pad 0 a"). A source
  // already down is not pressed again. `code` 0 presses nothing, but the source counts as down.
  void Press(const std::string& source, std::uint8_t code, bool untilSeen, Cycles shortest);
  void Lift(const std::string& source);
  // Lets go of every source at once (the page lost the focus).
  void LiftAll();
  // The key events due at `now`, in order.
  void Take(Cycles now, std::uint64_t progress, std::vector<Event>& events);
  // Whether anything waits to be taken at once.
  bool HasNews() const { return !actions_.empty(); }

 private:
  struct Action {
    std::string source;
    std::uint8_t code = 0;  // presses only
    bool press = false;
    bool untilSeen = false;
    Cycles shortest = 0;
  };
  struct Held {
    std::uint8_t code = 0;
    bool untilSeen = false;
    Cycles shortest = 0;
    Cycles since = 0;
    std::uint64_t progress = 0;
    bool lifted = false;
  };

  std::vector<Action> actions_;
  std::map<std::string, Held> held_;
  std::array<int, 128> holders_{};
};

}  // namespace estirpe::host::web
