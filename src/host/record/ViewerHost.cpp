#include "host/record/ViewerHost.h"

#include <algorithm>
#include <cstdio>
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
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:  // 1 to 5
      return {Command::kSpeed, kSpeeds.at(scanCode - 2)};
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
    case 20:  // T
      return {Command::kTakeOver};
    default:
      return {};
  }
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
    if (speed_ == 0) {
      if (LookDue(kFastLook)) {
        LookAfterInner(now, true);
        continue;
      }
      now_ = until;
      return until;
    }
    const Cycles ran = RunInner((until - now + speed_ - 1) / speed_);
    const Cycles stop = std::min(until, now + ran * speed_);
    now_ = stop;
    return stop;
  }
}

std::vector<Event> ViewerHost::TakeEvents(Cycles now) {
  now_ = now;
  // A take-over asked for during a seek happens at this look, the first at its target.
  if (takeOverThere_ && target_ && now >= *target_) Land(now);
  if (live_) {
    std::vector<Event> events = std::exchange(afterTakeOver_, {});
    for (Event& event : Inner().TakeEvents(clock_)) events.push_back(std::move(event));
    return events;
  }
  // Unseen or as fast as it goes, the host behind is looked after by the waits.
  if (target_ || speed_ == 0) return {};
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
  if (!live_ && (target_ || speed_ == 0)) {
    unshown_ = frame;
    return;
  }
  Inner().Present(frame);
}

void ViewerHost::Sound(const SpeakerEntry& entry) {
  // Heard only at its own speed; on the host behind's clock, which the PC's may have left.
  if (!live_ && (target_ || paused_ || speed_ != 1)) return;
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
    if (key == nullptr || !key->down) continue;
    const Request request = RequestOf(key->scanCode);
    Do(request, now);
    takingOver = request.command == Command::kTakeOver;
  }
}

Cycles ViewerHost::Asked(Cycles now) const {
  if (startOver_) return *startOver_;
  if (target_ && now < *target_) return *target_;
  return now;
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
  speed_ = 1;
  status_.clear();
  Inner().ShowStatus("");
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
      if (paused_ && !atEnd_) stepTo_ = (Asked(now) / kCyclesPerTick + 1) * kCyclesPerTick;
      break;
    case Command::kSpeed:
      speed_ = request.value;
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
      if (!atEnd_) {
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
  if (atEnd_) {
    state = "FIN";
  } else if (target_) {
    state = "buscando…";
  } else if (paused_) {
    state = "PAUSA";
  } else {
    state = speed_ == 0 ? "x máx" : "x" + std::to_string(speed_);
  }
  // While it plays, the line moves on with the seconds only: a new line each tick would cost
  // the host more than the game does. Standing still, it shows the very tick.
  const Cycles shown = paused_ || atEnd_ ? now : now / kTimerHz * kTimerHz;
  const std::string line = "REPETICIÓN  " + TimeText(shown) + " / " + TimeText(length_) + "  tic " +
                           std::to_string(shown / kCyclesPerTick) + " de " +
                           std::to_string(length_ / kCyclesPerTick) + "  " + state;
  if (line == status_) return;
  status_ = line;
  Inner().ShowStatus(line);
}

}  // namespace estirpe::host::record
