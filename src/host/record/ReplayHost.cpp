#include "host/record/ReplayHost.h"

#include <algorithm>
#include <utility>

#include "host/process/StopSignals.h"

namespace estirpe::host::record {

namespace {

std::string Tick(Cycles at) {
  return std::to_string(at / kCyclesPerTick);
}

const char* EndingText(Ending ending) {
  switch (ending) {
    case Ending::kQuit:
      return "the program quitting";
    case Ending::kClosed:
      return "the window closed";
    case Ending::kScriptDone:
      return "the script run out";
    case Ending::kInterrupted:
      return "the run interrupted";
  }
  return "?";
}

// How a run that matched ended, for the line that says so.
const char* EndedText(Ending ending) {
  switch (ending) {
    case Ending::kQuit:
      return "the program quit";
    case Ending::kClosed:
      return "the window was closed";
    case Ending::kScriptDone:
      return "the script ran out";
    case Ending::kInterrupted:
      return "the run was interrupted";
  }
  return "?";
}

std::string WithStanding(const std::string& line, const std::string& standing) {
  return standing.empty() ? line : line + ", " + standing;
}

}  // namespace

ReplayHost::ReplayHost(Host& inner, const Recording& recording, StateChecksum checksum,
                       StateNotes notes)
    : ForwardingHost(inner),
      recording_(recording),
      checksum_(std::move(checksum)),
      notes_(std::move(notes)),
      reader_(recording),
      next_(reader_.Next()) {}

bool ReplayHost::GoLive(Cycles at) {
  if (isLive_) return true;
  if (!takeOverWanted_ && !(takeOverAt_ && at >= *takeOverAt_)) return false;
  isLive_ = true;
  const std::bitset<128> live = Inner().KeysHeld();
  for (std::size_t code = 1; code < held_.size(); ++code) {
    if (held_.test(code) && !live.test(code)) {
      letGo_.emplace_back(KeyEvent{static_cast<std::uint8_t>(code), false});
    }
  }
  if (live_) live_(at);
  return true;
}

std::vector<Event> ReplayHost::LiveEvents(Cycles now) {
  std::vector<Event> events = std::exchange(letGo_, {});
  for (Event& event : Inner().TakeEvents(now)) events.push_back(std::move(event));
  return events;
}

ReplayDiffers ReplayHost::StateDiffers(Cycles now, const Record& checked, const char* what,
                                       const MomentState* before) const {
  std::string text = std::string(what) + " (line " + std::to_string(checked.line) + ")";
  if (checked.parts.empty()) {
    text += "\n  what differs: the recording does not say (its checksums have no parts)";
  } else if (notes_.parts && notes_.differences) {
    const std::string differences =
        notes_.differences(checked.parts, before != nullptr ? before->parts : notes_.parts());
    text += "\n  what differs: " +
            (differences.empty() ? std::string("no part's short hash shows it") : differences);
  }
  const std::string since = lastChecked_ ? "since the last checksum that matched (tick " +
                                               Tick(*lastChecked_) + ", line " +
                                               std::to_string(lastCheckedLine_) + ")"
                                         : std::string("since the start");
  if (recent_.empty()) return {now, text + "\n  no input " + since};
  text += "\n  the input " + since + ":";
  if (recentDropped_ > 0) {
    text += "\n    (and " + std::to_string(recentDropped_) + " more before these)";
  }
  for (const Record& record : recent_) text += "\n    " + FormatInput(record);
  return {now, text};
}

Cycles ReplayHost::Wait(Cycles now, Cycles deadline) {
  if (GoLive(now)) return Inner().Wait(now, deadline);
  const Record* next = Next();
  if (next == nullptr || (next->kind == Record::Kind::kEnd && now >= next->at)) {
    throw ReplayEnded{};
  }
  if (next->at <= now) {
    throw ReplayDiffers(next->at, "the recording took input at " + FormatMoment(next->at) +
                                      " (line " + std::to_string(next->line) +
                                      "), where this run did not stop");
  }
  Cycles target = std::min(deadline, next->at);
  if (takeOverAt_) {
    // Nothing of the inner host before the take-over: the run goes there on the virtual clock,
    // and a signal that asks it to stop ends it on the way, as the inner host's wait would.
    process::ThrowIfInterrupted();
    return std::min(target, std::max(*takeOverAt_, now + 1));
  }
  // The inner host paces time to the next recorded moment; whatever it stops for on the
  // way (the player's keys in the window, a script's look) stays between it and us, but for
  // a take-over, which the PC takes at once, and a look it asks for.
  Cycles at = now;
  while (at < target) {
    at = std::clamp(Inner().Wait(at, target), at + 1, target);
    if (at < target) {
      if (Inner().WantsLook() || GoLive(at)) return at;
      Inner().TakeEvents(at);
      if (GoLive(at)) return at;
    }
  }
  return target;
}

ReplayHost::MomentState ReplayHost::StateNow() const {
  return {checksum_(), notes_.parts ? notes_.parts() : std::string()};
}

std::vector<Event> ReplayHost::TakeEvents(Cycles now) {
  // The next part of a moment's records is asked for at once, at the same moment: the inner
  // host had its look at the first.
  if (!std::exchange(morePending_, false)) {
    beforeMoment_.reset();
    if (GoLive(now)) return LiveEvents(now);
    if (!takeOverAt_) {
      // The inner host's own input goes nowhere, but for a take-over: then this very look is
      // the player's, and what the inner host has for it besides comes in now.
      Inner().TakeEvents(now);
      if (GoLive(now)) return LiveEvents(now);
    }
  }
  std::vector<Event> events;
  for (const Record* next = Next(); next != nullptr && next->at == now; next = Next()) {
    if (next->kind == Record::Kind::kEnd) break;
    if (events.size() == kMostEventsAtOnce) {
      if (!beforeMoment_) beforeMoment_ = StateNow();
      morePending_ = true;
      break;
    }
    if (next->kind == Record::Kind::kChecksum) {
      const std::uint64_t sum = beforeMoment_ ? beforeMoment_->sum : checksum_();
      if (sum != next->sum) {
        throw StateDiffers(now, *next, "the state is not the recorded one",
                           beforeMoment_ ? &*beforeMoment_ : nullptr);
      }
      lastChecked_ = now;
      lastCheckedLine_ = next->line;
      lastStanding_ = notes_.standing ? notes_.standing() : std::string();
      recent_.clear();
      recentDropped_ = 0;
    } else {
      if (next->kind == Record::Kind::kEvent) {
        events.push_back(next->event);
        if (const auto* key = std::get_if<KeyEvent>(&next->event)) {
          held_.set(key->scanCode & 0x7F, key->down);
        }
      }
      if (recent_.size() == kRecentInputs) {
        recent_.pop_front();
        ++recentDropped_;
      }
      recent_.push_back(*next);
    }
    Advance();
  }
  return events;
}

std::string ReplayHost::Conclude(Cycles now, bool quit) const {
  const Record* next = Next();
  if (next == nullptr) {
    if (!recording_.Complete()) {
      // The run may have gone on past the last checksum; only what was checked matched.
      if (!lastChecked_) {
        throw ReplayDiffers(now, "the recording was cut before a checksum this run could check");
      }
      return UpToLastCheck("the recording was cut short");
    }
  } else if (next->kind != Record::Kind::kEnd) {
    throw ReplayDiffers(now, quit ? "the program quit before the recording's end"
                                  : "the run stopped before the recording's end");
  }
  const Record& end = *recording_.end;
  if (quit != (end.ending == Ending::kQuit) || now != end.at) {
    throw ReplayDiffers(now, std::string("the recording ends with ") + EndingText(end.ending) +
                                 " at " + FormatMoment(end.at) + ", this run " +
                                 (quit ? "quit" : "stopped") + " at " + FormatMoment(now));
  }
  if (checksum_() != end.sum)
    throw StateDiffers(now, end, "the final state is not the recorded one");
  return WithStanding("replay matches at tick " + Tick(now),
                      notes_.standing ? notes_.standing() : std::string()) +
         ": " + EndedText(end.ending);
}

std::string ReplayHost::ConcludeClosed(Cycles now) const {
  const std::string how = "the replay's window was closed at tick " + Tick(now);
  if (!lastChecked_) return "replay checked nothing: " + how;
  return UpToLastCheck(how);
}

std::string ReplayHost::UpToLastCheck(const std::string& how) const {
  return WithStanding("replay matches up to tick " + Tick(*lastChecked_), lastStanding_) + ": " +
         how;
}

}  // namespace estirpe::host::record
