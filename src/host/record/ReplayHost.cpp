#include "host/record/ReplayHost.h"

#include <algorithm>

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

}  // namespace

ReplayHost::ReplayHost(Host& inner, const Recording& recording, StateChecksum checksum)
    : ForwardingHost(inner),
      recording_(recording),
      checksum_(std::move(checksum)),
      reader_(recording),
      next_(reader_.Next()) {}

bool ReplayHost::GoLive(Cycles at) {
  if (isLive_) return true;
  if (!takeOverWanted_ && !(takeOverAt_ && at >= *takeOverAt_)) return false;
  isLive_ = true;
  if (live_) live_(at);
  return true;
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
    // Nothing of the inner host before the take-over: the run goes there on the virtual clock.
    return std::min(target, std::max(*takeOverAt_, now + 1));
  }
  // The inner host paces time to the next recorded moment; whatever it stops for on the
  // way (the player's keys in the window, a script's look) stays between it and us, but for
  // a take-over, which the PC takes at once, and a look it asks for.
  Cycles at = now;
  while (at < target) {
    at = std::clamp(Inner().Wait(at, target), at + 1, target);
    if (at < target) {
      if (Inner().WantsLook()) return at;
      Inner().TakeEvents(at);
      if (GoLive(at)) return at;
    }
  }
  return target;
}

std::vector<Event> ReplayHost::TakeEvents(Cycles now) {
  if (GoLive(now)) return Inner().TakeEvents(now);
  if (!takeOverAt_) {
    // The inner host's own input goes nowhere, but for a take-over.
    Inner().TakeEvents(now);
    if (GoLive(now)) return {};
  }
  std::vector<Event> events;
  for (const Record* next = Next(); next != nullptr && next->at == now; next = Next()) {
    if (next->kind == Record::Kind::kEnd) break;
    if (next->kind == Record::Kind::kChecksum) {
      if (const std::uint64_t sum = checksum_(); sum != next->sum) {
        throw ReplayDiffers(
            now, "the state is not the recorded one (line " + std::to_string(next->line) + ")");
      }
      lastChecked_ = now;
    } else if (next->kind == Record::Kind::kEvent) {
      events.push_back(next->event);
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
      return "replay matches up to tick " + Tick(*lastChecked_) + ", where the recording was cut";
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
  if (checksum_() != end.sum) {
    throw ReplayDiffers(
        now, "the final state is not the recorded one (line " + std::to_string(end.line) + ")");
  }
  return "replay matches at tick " + Tick(now);
}

}  // namespace estirpe::host::record
