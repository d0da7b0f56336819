#include "host/record/ViewerHost.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace estirpe::host::record {

namespace {

// While the PC runs unseen the host behind is looked after this often (its window stays alive,
// the viewer's keys come in); while it runs as fast as it goes, its picture is shown this often.
constexpr auto kUnseenLook = std::chrono::milliseconds(100);
constexpr auto kFastLook = std::chrono::milliseconds(16);
// Between looks the real clock is read at every 64th wait only: in the page each reading is a
// call out to JavaScript, and read at every wait it took a twentieth of a seek.
constexpr unsigned kWaitsPerClockReading = 64;

Cycles CyclesOf(Cycles seconds) {
  return seconds * kTimerHz;
}

std::string TimeText(Cycles at) {
  const auto seconds = static_cast<long long>(at / kTimerHz);
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

}  // namespace

ViewerHost::ViewerHost(Host& inner, Cycles length, RealClock realClock)
    : ForwardingHost(inner),
      length_(length),
      realClock_(realClock ? std::move(realClock) : [] { return Clock::now(); }),
      lastLook_(realClock_()) {}

ViewerHost::Request ViewerHost::RequestOf(std::uint8_t scanCode) {
  switch (scanCode) {
    case 57:  // the space bar
    case 25:  // P
      return {Command::kPause};
    case 52:  // the full stop
      return {Command::kStep};
    case 51:  // the comma
      return {Command::kStepBack};
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:  // 1 to 5
      return {Command::kSpeed, static_cast<int>(kFirstKeyedSpeed) + scanCode - 2};
    case 13:  // + (the key of = and +) and the keypad's
    case 78:
      return {Command::kFaster};
    case 12:  // - and the keypad's
    case 74:
      return {Command::kSlower};
    case 75:  // the arrows: 5 s back and forth; up and down, a minute
      return {Command::kBack, 5};
    case 77:
      return {Command::kForward, 5};
    case 80:
    case 81:  // page down
      return {Command::kBack, 60};
    case 72:
    case 73:  // page up
      return {Command::kForward, 60};
    case 71:
      return {Command::kStart};
    case 79:
      return {Command::kEnd};
    case 34:  // G
      return {Command::kGoTo};
    case 23:  // I
      return {Command::kInputDisplay};
    case 20:  // T
      return {Command::kTakeOver};
    default:
      return {};
  }
}

std::optional<Cycles> ViewerHost::PlaceOf(const std::string& typed) {
  if (typed.empty() || typed.size() > 12) return std::nullopt;
  std::vector<std::int64_t> parts{0};
  bool digit = false;
  for (const char c : typed) {
    if (c == ':') {
      if (!digit || parts.size() == 3) return std::nullopt;
      parts.push_back(0);
      digit = false;
    } else if (c >= '0' && c <= '9') {
      parts.back() = parts.back() * 10 + (c - '0');
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  if (parts.size() == 1) return MomentShowing(parts[0]);
  // A time: minutes and seconds, or hours, minutes and seconds; past the minute, two digits.
  std::int64_t seconds = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && parts[i] >= 60) return std::nullopt;
    seconds = seconds * 60 + parts[i];
  }
  return seconds * kTimerHz;
}

std::string ViewerHost::KeyName(std::uint8_t scanCode) {
  // The PC keyboard's rows, by scan code: what is printed on each key, where a letter is.
  static constexpr std::string_view kRows[] = {
      {"1234567890"}, {"QWERTYUIOP"}, {"ASDFGHJKL"}, {"ZXCVBNM"}};
  static constexpr std::array<std::uint8_t, 4> kFirst = {2, 16, 30, 44};
  for (std::size_t row = 0; row < kFirst.size(); ++row) {
    if (scanCode >= kFirst.at(row) && scanCode < kFirst.at(row) + kRows[row].size()) {
      return {kRows[row][scanCode - kFirst.at(row)]};
    }
  }
  switch (scanCode) {
    case 1:
      return "Esc";
    case 28:
      return "Intro";
    case 57:
      return "Espacio";
    case 72:
      return "\u2191";
    case 80:
      return "\u2193";
    case 75:
      return "\u2190";
    case 77:
      return "\u2192";
    default:
      break;
  }
  // Appended, not added to a literal: the cross compiler's GCC 12 sees a literal's insert as a
  // copy that might overlap.
  if (scanCode >= 59 && scanCode <= 68)
    return std::string("F").append(std::to_string(scanCode - 58));
  return std::string("#").append(std::to_string(scanCode));
}

void ViewerHost::StartOver(Cycles target) {
  now_ = 0;
  atEnd_ = false;
  // A take-over asked for on the way back happens at the first look, if the start is the place.
  if (target > 0 || takeOverThere_)
    target_ = target;
  else
    target_.reset();
}

Cycles ViewerHost::RunInner(Cycles cycles) {
  const Cycles stop = Inner().Wait(clock_, clock_ + cycles);
  const Cycles ran = std::clamp(stop - clock_, Cycles{1}, cycles);
  clock_ += ran;
  lastLook_ = realClock_();
  return ran;
}

void ViewerHost::LookAfterInner(Cycles now, bool present) {
  // Its clock brought up to real time, so that it neither sleeps nor thinks itself behind.
  const auto now_real = realClock_();
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now_real - lastLook_);
  clock_ += std::max<Cycles>(1, elapsed.count() * kTimerHz / 1'000'000'000);
  RunInner(1);
  Handle(Inner().TakeEvents(clock_), now);
  if (present && unshown_) {
    Inner().Present(*unshown_);
    unshown_.reset();
  }
  ShowWhere(now);
}

bool ViewerHost::LookDue(std::chrono::milliseconds every) {
  if (++waits_ % kWaitsPerClockReading != 0) return false;
  return realClock_() - lastLook_ >= every;
}

Cycles ViewerHost::Wait(Cycles now, Cycles deadline) {
  now_ = now;
  landed_ = false;
  if (live_) {
    const Cycles stop = now + RunInner(deadline - now);
    now_ = stop;
    return stop;
  }
  for (;;) {
    // Taken over just now: the PC looks in at once, the player's from this state on.
    if (live_) {
      now_ = now + 1;
      return now_;
    }
    if (startOver_) {
      const Cycles target = *startOver_;
      startOver_.reset();
      throw SeekBack{target};
    }
    if (target_) {
      if (now < *target_) {
        if (LookDue(kUnseenLook)) {
          LookAfterInner(now, false);
          continue;
        }
        landed_ = *target_ < deadline;
        now_ = std::min(deadline, *target_);
        return now_;
      }
      Land(now);
      continue;
    }
    if (stepTo_ && now >= *stepTo_) stepTo_.reset();
    if (paused_ && !stepTo_) {
      RunInner(kCyclesPerTick);
      Handle(Inner().TakeEvents(clock_), now);
      ShowWhere(now);
      continue;
    }
    const Cycles until = stepTo_ ? std::min(deadline, *stepTo_) : deadline;
    if (speed_.times == 0) {
      if (LookDue(kFastLook)) {
        LookAfterInner(now, true);
        continue;
      }
      now_ = until;
      return until;
    }
    // The host behind's clock runs `over` / `times` as long as the PC's.
    const Cycles ran = RunInner(((until - now) * speed_.over + speed_.times - 1) / speed_.times);
    const Cycles stop =
        std::min(until, now + std::max<Cycles>(1, ran * speed_.times / speed_.over));
    now_ = stop;
    return stop;
  }
}

std::vector<Event> ViewerHost::TakeEvents(Cycles now) {
  now_ = now;
  // A take-over asked for during a seek happens at this look, the first at its target.
  if (takeOverThere_ && target_ && now >= *target_) Land(now);
  if (live_) {
    // The first live look is where the game became the player's.
    if (!liveFrom_) {
      liveFrom_ = now;
      const std::string line =
          "JUEGAS T\u00da desde el tic " + std::to_string(now / kCyclesPerTick) + "  " +
          (recordsTo_.empty() ? std::string("sin grabar") : "grabando en " + recordsTo_);
      Show(line);
    }
    std::vector<Event> events = std::exchange(afterTakeOver_, {});
    for (Event& event : Inner().TakeEvents(clock_)) events.push_back(std::move(event));
    return events;
  }
  // Unseen or as fast as it goes, the host behind is looked after by the waits.
  if (target_ || speed_.times == 0) return {};
  Handle(Inner().TakeEvents(clock_), now);
  ShowWhere(now);
  return {};
}

Cycles ViewerHost::WaitAtEnd(Cycles now) {
  now_ = now;
  target_.reset();
  if (unshown_) {
    Inner().Present(*unshown_);
    unshown_.reset();
  }
  atEnd_ = true;
  ShowWhere(now);
  for (;;) {
    RunInner(kCyclesPerTick);
    Handle(Inner().TakeEvents(clock_), now);
    if (startOver_) {
      const Cycles target = *startOver_;
      startOver_.reset();
      return target;
    }
  }
}

void ViewerHost::Present(const Frame& frame) {
  // As fast as it goes, the picture is shown a few dozen times a second, not at every change.
  if (!live_ && (target_ || speed_.times == 0)) {
    unshown_ = frame;
    return;
  }
  Inner().Present(frame);
}

void ViewerHost::Sound(const SpeakerEntry& entry) {
  // Heard only at its own speed; on the host behind's clock, which the PC's may have left.
  if (!live_ && (target_ || paused_ || speed_ != Speed{})) return;
  SpeakerEntry moved = entry;
  moved.startStep += (clock_ - now_) / kCyclesPerStep;
  Inner().Sound(moved);
}

void ViewerHost::Handle(const std::vector<Event>& events, Cycles now) {
  bool takingOver = false;
  for (const Event& event : events) {
    const auto* key = std::get_if<KeyEvent>(&event);
    // From the take-over on, the input is the player's, to come in at the first live look;
    // but the letter of the take-over's own key, which is the viewer's.
    if (live_ || takeOverThere_) {
      if (key != nullptr) takingOver = false;
      if (!takingOver) afterTakeOver_.push_back(event);
      continue;
    }
    if (typed_) {
      Type(event, now);
      continue;
    }
    if (key == nullptr || !key->down) continue;
    const Request request = RequestOf(key->scanCode);
    Do(request, now);
    takingOver = request.command == Command::kTakeOver;
  }
}

void ViewerHost::Type(const Event& event, Cycles now) {
  if (const auto* text = std::get_if<TextEvent>(&event)) {
    // Digits and colons only: the G that opened it comes as text too.
    for (const char c : text->utf8) {
      if (((c >= '0' && c <= '9') || c == ':') && typed_->size() < 12) typed_->push_back(c);
    }
    ShowWhere(now);
    return;
  }
  const auto& key = std::get<KeyEvent>(event);
  if (!key.down) return;
  switch (key.scanCode) {
    case 14:  // backspace
      if (!typed_->empty()) typed_->pop_back();
      break;
    case 1:  // Esc
      typed_.reset();
      break;
    case 28: {  // Enter
      const std::optional<Cycles> place = PlaceOf(*typed_);
      typed_.reset();
      // There it goes on as it went: paused, it stands at the place.
      if (place) Seek(*place, now);
      break;
    }
    default:
      return;
  }
  ShowWhere(now);
}

Cycles ViewerHost::Asked(Cycles now) const {
  if (startOver_) return *startOver_;
  if (target_ && now < *target_) return *target_;
  return now;
}

std::int64_t ViewerHost::ShownTick(Cycles now) const {
  const std::int64_t last = length_ / kCyclesPerTick;
  if (atEnd_ && !startOver_) return last;
  return std::min(TickShownAt(Asked(now)), last);
}

void ViewerHost::Land(Cycles now) {
  // There: the picture and the sound pick up from here.
  target_.reset();
  if (unshown_) {
    Inner().Present(*unshown_);
    unshown_.reset();
  }
  if (takeOverThere_) {
    GoLive();
    return;
  }
  ShowWhere(now);
}

void ViewerHost::GoLive() {
  takeOverThere_ = false;
  takeOver_();
  live_ = true;
  paused_ = false;
  stepTo_.reset();
  typed_.reset();
  speed_ = Speed{};
}

void ViewerHost::Do(Request request, Cycles now) {
  switch (request.command) {
    case Command::kNone:
      return;
    case Command::kPause:
      if (atEnd_) return;
      paused_ = !paused_;
      stepTo_.reset();
      break;
    case Command::kStep:
      // To the next tick's start: there the PC shows the tick after.
      if (paused_ && !atEnd_) stepTo_ = (Asked(now) / kCyclesPerTick + 1) * kCyclesPerTick;
      break;
    case Command::kStepBack:
      // The tick before, by running there again from the start, as going back always does.
      paused_ = true;
      Seek(MomentShowing(ShownTick(now) - 1), now);
      break;
    case Command::kSpeed:
      speed_ = kSpeeds.at(static_cast<std::size_t>(request.value));
      break;
    case Command::kFaster:
    case Command::kSlower: {
      const auto* at = std::find(kSpeeds.begin(), kSpeeds.end(), speed_);
      const auto index = at - kSpeeds.begin();
      const auto last = static_cast<std::ptrdiff_t>(kSpeeds.size()) - 1;
      speed_ = kSpeeds.at(static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(
          index + (request.command == Command::kFaster ? 1 : -1), 0, last)));
      break;
    }
    case Command::kGoTo:
      typed_.emplace();
      break;
    case Command::kInputDisplay:
      showsKeys_ = !showsKeys_;
      break;
    case Command::kBack:
      Seek(Asked(now) - CyclesOf(request.value), now);
      break;
    case Command::kForward:
      Seek(Asked(now) + CyclesOf(request.value), now);
      break;
    case Command::kStart:
      Seek(0, now);
      break;
    case Command::kEnd:
      Seek(length_, now);
      break;
    case Command::kTakeOver:
      if (!takeOver_) return;
      // During a seek, where it goes: the state the player is to see, not one on the way.
      if (startOver_ || (target_ && now < *target_)) {
        takeOverThere_ = true;
        return;
      }
      if (const Cycles there = std::min((now / kCyclesPerTick + 1) * kCyclesPerTick, length_);
          paused_ && !atEnd_ && (there < length_ || goesOnAtTheEnd_)) {
        // Where a script's --take-over of the tick shown takes it: at that tick's start (or the
        // recording's end, if that comes first), which the PC reaches unseen; the picture there
        // is the one shown now.
        target_ = there;
        takeOverThere_ = true;
      } else if (!atEnd_) {
        GoLive();
      } else if (goesOnAtTheEnd_) {
        startOver_ = length_;
        takeOverThere_ = true;
      }
      return;
  }
  ShowWhere(now);
}

void ViewerHost::Seek(Cycles target, Cycles now) {
  target = std::clamp<Cycles>(target, 0, length_);
  stepTo_.reset();
  // A new request replaces the one under way, which may have asked for a run from the start.
  startOver_.reset();
  if (target < now || (atEnd_ && target < length_)) {
    startOver_ = target;
  } else if (target > now || target_) {
    target_ = target;
  }
}

void ViewerHost::ShowWhere(Cycles now) {
  if (live_) return;
  std::string state;
  if (atEnd_ && !startOver_) {
    state = "FIN";
  } else if (target_ || startOver_) {
    state = "buscando\u2026";
  } else if (paused_) {
    state = "PAUSA";
  } else if (speed_.times == 0) {
    state = "x m\u00e1x";
  } else {
    state = "x" + std::to_string(speed_.times);
    if (speed_.over != 1) state += "/" + std::to_string(speed_.over);
  }
  // Fields apart by two blanks: a strip too narrow for the line breaks it between them.
  const std::int64_t tick = ShownTick(now);
  const Cycles at = atEnd_ && !startOver_ ? length_ : std::min(tick * kCyclesPerTick, length_);
  std::string line = "REPETICI\u00d3N  " + TimeText(at) + " / " + TimeText(length_) + "  tic " +
                     std::to_string(tick) + " de " + std::to_string(length_ / kCyclesPerTick) +
                     "  " + state;
  if (typed_) line += "  ir a: " + *typed_ + "_";
  if (showsKeys_) {
    std::string keys;
    const std::bitset<128> held = keysHeld_ ? keysHeld_() : std::bitset<128>();
    for (std::size_t code = 1; code < held.size(); ++code) {
      if (!held.test(code)) continue;
      keys += ' ';
      keys += KeyName(static_cast<std::uint8_t>(code));
    }
    line += "  teclas:" + (keys.empty() ? std::string(" ninguna") : keys);
  }
  Show(line);
}

void ViewerHost::Show(const std::string& line) {
  if (line == status_) return;
  status_ = line;
  Inner().ShowStatus(line);
}

}  // namespace estirpe::host::record
