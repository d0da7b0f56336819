#include "soak/Soak.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "game/Game.h"
#include "host/Host.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/Routines.h"
#include "support/GameChecks.h"

namespace estirpe::soak {

namespace {

constexpr host::Cycles kTick = host::kCyclesPerTick;
// No frame, pause included, takes anywhere near this long; one that does has hung.
constexpr host::Cycles kStallCycles = 2000 * kTick;

struct TypedKey {
  std::uint8_t scanCode;
  const char* text;  // what the layout types for it, if anything
};
// Keys that end a pause; Esc among them, which must not end the game.
constexpr std::array<TypedKey, 6> kTypedKeys = {
    {{57, " "}, {1, nullptr}, {28, nullptr}, {45, "x"}, {59, nullptr}, {16, "q"}}};

struct Stalled {};

// A virtual clock that moves only when the game waits, and key events delivered in order of
// their time. It keeps neither pictures nor sounds, types a key once the game has handed the
// keyboard back to the BIOS to wait for one (as a pause does), and stops a frame that never
// ends.
class SoakHost : public host::Host {
 public:
  explicit SoakHost(bool drawing) : drawing_(drawing) {}

  // The keyboard whose handler tells when the game waits for a typed key.
  void Watch(const platform::Keyboard& keyboard) { keyboard_ = &keyboard; }

  // Where the machine's clock stood when it last waited or took input.
  host::Cycles Now() const { return now_; }
  std::vector<host::Event> TakeEvents(host::Cycles now) override {
    now_ = now;
    if (typeKey_ && keyboard_->Vector() == platform::kBiosKeyboardHandler) {
      // After the buffer's old keys have been read away, as a player would type.
      const host::Cycles at = now_ + kTick + typeDelay_;
      Key(at, typeKey_->scanCode, true);
      if (typeKey_->text != nullptr) events_.emplace(at, host::TextEvent{typeKey_->text});
      Key(at + kTick, typeKey_->scanCode, false);
      typeKey_.reset();
      ++typed;
    }
    std::vector<host::Event> due;
    while (!events_.empty() && events_.begin()->first <= now_) {
      due.push_back(std::move(events_.begin()->second));
      events_.erase(events_.begin());
    }
    return due;
  }
  host::Cycles Wait(host::Cycles now, host::Cycles deadline) override {
    if (!events_.empty()) deadline = std::clamp(events_.begin()->first, now + 1, deadline);
    now_ = deadline;
    if (now_ > stallAt_) throw Stalled{};
    return now_;
  }
  void Present(const host::Frame&) override {}
  bool ShowsFrames() const override { return drawing_; }
  void Sound(const host::SpeakerEntry&) override {}

  // Events at the same time keep the order given.
  void Key(host::Cycles at, std::uint8_t scanCode, bool down) {
    events_.emplace(at, host::KeyEvent{scanCode, down});
  }
  void TypeWhenAsked(const TypedKey& key, host::Cycles delay) {
    typeKey_ = key;
    typeDelay_ = delay;
  }
  // A pause that the game never saw asks for nothing more.
  void ForgetTyping() { typeKey_.reset(); }
  void StallAfter(host::Cycles at) { stallAt_ = at; }

  std::int64_t typed = 0;

 private:
  bool drawing_;
  host::Cycles now_ = 0;
  std::multimap<host::Cycles, host::Event> events_;
  const platform::Keyboard* keyboard_ = nullptr;
  std::optional<TypedKey> typeKey_;
  host::Cycles typeDelay_ = 0;
  host::Cycles stallAt_ = kStallCycles;
};

// The player at the keys: holds a random set of keys for a few frames, mostly steered for what
// is worth having, and now and then presses pause.
class Player {
 public:
  Player(SoakHost& host, const shell::Program& program, std::uint64_t seed)
      : host_(host), program_(program), random_(seed) {
    for (std::size_t i = 0; i < kActions; ++i) {
      scanCodes_[i] = static_cast<std::uint8_t>(program.shell.keyAddr[i + 1] - 0xFF00);
    }
  }

  // Before a frame: new keys when the last hold has run out.
  void Play() {
    // A pause is over once its keys have gone up: taken, or missed by a frame that ran long.
    if (host_.Now() < pauseReleased_) return;
    host_.ForgetTyping();
    if (--framesLeft_ > 0) return;
    framesLeft_ = 1 + static_cast<int>(random_() % 6);
    if (random_() % 120 == 0) {
      Pause();
      return;
    }
    std::array<bool, kActions> want{};
    for (std::size_t i = 0; i < kFire + 1; ++i) want[i] = random_() % 3 == 0;
    if (random_() % 4 != 0) Steer(want);
    for (std::size_t i = 0; i < kActions; ++i) Send(i, want[i]);
  }

 private:
  static constexpr std::size_t kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kFire = 4, kPause = 5;
  static constexpr std::size_t kActions = 6;

  void Send(std::size_t action, bool down, host::Cycles at = -1) {
    if (held_[action] == down) return;
    held_[action] = down;
    host_.Key(at < 0 ? host_.Now() : at, scanCodes_[action], down);
  }

  // A beast close by: turn to face it and club it. Otherwise, carrying a woman: home to the
  // cave; not carrying: to the food item or the woman, club ready.
  void Steer(std::array<bool, kActions>& want) const {
    const game::GameState& g = program_.game;
    if (FaceBeast(want, g.bigBeastRow, g.bigBeastCol) ||
        FaceBeast(want, g.smallBeastRow, g.smallBeastCol)) {
      return;
    }
    int row = 0;
    int col = 0;
    if (g.carrying == 1) {
      row = 56;
      col = 67;
    } else if (g.foodItemRow != 0) {
      row = g.foodItemRow - 10;
      col = g.foodItemCol;
    } else if (g.womanRow != 0) {
      row = g.womanRow;
      col = g.womanCol + (g.playerCol < g.womanCol ? -8 : 8);
      want[kFire] = std::abs(g.playerRow - g.womanRow) < 20 && std::abs(g.playerCol - col) < 4;
    } else {
      return;
    }
    want[kUp] = g.playerRow > row;
    want[kDown] = g.playerRow + 4 < row;
    want[kLeft] = g.playerCol > col + 1;
    want[kRight] = g.playerCol + 1 < col;
    if (g.carrying == 1) want[kFire] = false;
  }

  bool FaceBeast(std::array<bool, kActions>& want, int row, int col) const {
    const game::GameState& g = program_.game;
    if (row == 0 || std::abs(row - g.playerRow) > 45 || std::abs(col - g.playerCol) > 14) {
      return false;
    }
    want = {};
    const bool onTheLeft = col < g.playerCol;
    if (onTheLeft != (g.facingLeft == 1)) {
      want[onTheLeft ? kLeft : kRight] = true;
    } else {
      want[kFire] = true;
    }
    return true;
  }

  // Pause down now; a moment later every key up, and once the game waits for a typed key,
  // one typed.
  void Pause() {
    const host::Cycles now = host_.Now();
    Send(kPause, true, now);
    pauseReleased_ = now + static_cast<host::Cycles>(1 + random_() % 4) * kTick + kTick / 2;
    for (std::size_t i = 0; i < kActions; ++i) Send(i, false, pauseReleased_);
    host_.TypeWhenAsked(kTypedKeys[random_() % kTypedKeys.size()],
                        static_cast<host::Cycles>(random_() % 8) * kTick);
    framesLeft_ = 1;
  }

  SoakHost& host_;
  const shell::Program& program_;
  std::mt19937_64 random_;
  std::array<std::uint8_t, kActions> scanCodes_{};
  std::array<bool, kActions> held_{};
  int framesLeft_ = 0;
  host::Cycles pauseReleased_ = 0;
};

// What changed between two frames, counted into the report.
void Tally(const game::GameState& was, const game::GameState& is, SoakReport& report) {
  if (is.women > was.women) report.womenDelivered += is.women - was.women;
  if (is.children > was.children) report.births += is.children - was.children;
  if (was.leaverRow != 0 && is.leaverRow == 0) ++report.childrenGone;
  if (is.food > was.food) report.foodGained += is.food - was.food;
  if (is.lives < was.lives) report.wounds += was.lives - is.lives;
  report.mostChildren = std::max<int>(report.mostChildren, is.children);
}

// The keys held and where key events go, for the report of a frame that hung.
std::string KeyboardState(platform::Machine& machine) {
  std::string held;
  for (int scan = 0; scan < 128; ++scan) {
    if (machine.Bank()[static_cast<std::uint16_t>(0xFF00 + scan)] != 0) {
      held += " " + std::to_string(scan);
    }
  }
  const bool bios = machine.Keyboard().Vector() == platform::kBiosKeyboardHandler;
  return "keys held:" + held + (bios ? "; keys go to the BIOS" : "; keys go to the key table");
}

}  // namespace

SoakReport RunSoak(const SoakOptions& options) {
  SoakReport report;
  SoakHost host(options.drawing);
  platform::Machine machine(host, {options.dataDirectory, options.seed});
  host.Watch(machine.Keyboard());
  shell::Program program(machine);
  shell::Startup(program);
  machine.Video().SetGraphicsMode();
  machine.Video().SetPalette(1);
  machine.WriteColorSelect(0x30);
  Player player(host, program, options.seed * 0x9E3779B97F4A7C15u + 1);

  std::int64_t gameFrames = 0;
  game::GameState before;
  const auto newGame = [&] {
    game::SetUpGame(program);
    ++report.games;
    gameFrames = 0;
    before = program.game;
  };
  const auto fault = [&](const std::string& what) {
    ++report.violations;
    if (report.firstViolation.empty()) {
      report.firstViolation = "game " + std::to_string(report.games) + " frame " +
                              std::to_string(gameFrames) + ": " + what;
    }
  };
  newGame();
  testing::ScreenInvariant invariant(testing::Playfield(machine.Bank()));
  for (; report.frames < options.frames; ++report.frames) {
    player.Play();
    host.StallAfter(host.Now() + kStallCycles);
    std::optional<shell::Screen> next;
    ++gameFrames;
    try {
      next = game::PlayFrame(program);
    } catch (const Stalled&) {
      fault("never ended; " + KeyboardState(machine));
      break;
    }
    report.longestGame = std::max(report.longestGame, gameFrames);
    if (next) {
      // Escape is never held; the one typed to end a pause must do nothing.
      if (*next == shell::Screen::kQuit) fault("the game quit");
      newGame();
      continue;
    }
    Tally(before, program.game, report);
    before = program.game;
    if (!options.checks) continue;
    const std::string what = invariant.Fault(program) + testing::CounterFaults(program.game);
    if (!what.empty()) {
      fault(what);
      newGame();
    }
  }
  report.pauses = host.typed;
  report.seconds = static_cast<double>(host.Now()) / host::kTimerHz;
  return report;
}

std::string Describe(const SoakReport& report) {
  std::ostringstream text;
  text << report.frames << " frames, " << report.games << " games, " << report.violations
       << " violations";
  if (!report.firstViolation.empty()) text << " (first: " << report.firstViolation << ")";
  text << "; " << report.pauses << " pauses, " << report.womenDelivered << " women delivered, "
       << report.births << " births, " << report.childrenGone << " children gone, "
       << report.foodGained << " food gained, " << report.wounds << " wounds, most children "
       << report.mostChildren << ", longest game " << report.longestGame << " frames; "
       << report.seconds << " s of play";
  return text.str();
}

}  // namespace estirpe::soak
