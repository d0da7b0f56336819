#include "platform/Machine.h"

#include <algorithm>
#include <cmath>

#include "platform/PlatformError.h"
#include "platform/Renderer.h"

namespace estirpe::platform {

namespace {

// The CGA toggles blinking text every 16 frames of its 59.92 Hz display.
constexpr double kBlinkHalfPeriodSeconds = 16.0 / 59.92;

host::Cycles StepToCycles(std::int64_t step) {
  return step * host::kCyclesPerStep;
}

}  // namespace

Machine::Machine(host::Host& host, MachineOptions options)
    : host_(host), files_(std::move(options.dataDirectory)), random_(options.seed) {}

std::int64_t Machine::BlinkPhase() const {
  const double seconds = static_cast<double>(now_) / host::kTimerHz;
  return static_cast<std::int64_t>(seconds / kBlinkHalfPeriodSeconds);
}

bool Machine::BlinkVisible() const {
  return BlinkPhase() % 2 == 0;
}

void Machine::SleepUntil(host::Cycles deadline) {
  // On a text screen the sleep ends where the blink turns, so that blinking text goes on
  // blinking through long waits.
  if (video_.IsText()) {
    const auto turn = static_cast<host::Cycles>(static_cast<double>(BlinkPhase() + 1) *
                                                kBlinkHalfPeriodSeconds * host::kTimerHz) +
                      1;
    deadline = std::min(deadline, std::max(turn, now_ + 1));
  }
  if (deadline <= now_) return;
  // A host that answers outside the wait's span would break the clock's rules; hold it to them.
  now_ = std::clamp(host_.Wait(now_, deadline), now_ + 1, deadline);
  inputDue_ = true;
}

host::Frame Machine::Snapshot() const {
  return Render(video_, BlinkVisible());
}

void Machine::HashState(Checksum& hash) const {
  hash.Add(now_);
  hash.Add(bank_.Bytes());
  video_.HashState(hash);
  speaker_.HashState(hash);
  music_.HashState(hash);
  keyboard_.HashState(hash);
  random_.HashState(hash);
  hash.Add(lastActivity_);
}

void Machine::HashPart(MachinePart part, Checksum& hash) const {
  switch (part) {
    case MachinePart::kMemory:
      hash.Add(bank_.Bytes());
      break;
    case MachinePart::kVideo:
      video_.HashState(hash);
      break;
    case MachinePart::kSpeaker:
      speaker_.HashState(hash);
      music_.HashState(hash);
      break;
    case MachinePart::kKeys:
      keyboard_.HashState(hash);
      hash.Add(lastActivity_);
      break;
    case MachinePart::kRandom:
      random_.HashState(hash);
      break;
  }
}

void Machine::Present() {
  if (!host_.ShowsFrames()) return;
  const bool blink = BlinkVisible();
  const bool changed = video_.Memory().TakeChanged();
  if (!changed && presentedOnce_ && (blink == presentedBlink_ || !video_.HasBlinkingText())) {
    return;
  }
  presentedOnce_ = true;
  presentedBlink_ = blink;
  host_.Present(Render(video_, blink));
}

bool Machine::Sync() {
  Present();
  if (!inputDue_) return false;
  inputDue_ = false;
  bool any = false;
  do {
    const std::vector<host::Event> events = host_.TakeEvents(now_);
    for (const host::Event& event : events) keyboard_.Deliver(event);
    any = any || !events.empty();
  } while (host_.EventsPending());
  if (!any) return false;
  lastActivity_ = now_;
  return true;
}

void Machine::Idle() {
  SleepUntil(now_ + (now_ - lastActivity_ < kQuietAfterCycles ? kIdleCycles : kQuietIdleCycles));
}

void Machine::Poll() {
  if (!Sync()) Idle();
}

void Machine::Delay(double seconds) {
  if (!(seconds >= 0.0) || seconds > 3600.0) {
    throw PlatformError(kIllegalFunctionCall, "delay", std::to_string(seconds) + " s");
  }
  const auto changes = static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond));
  WaitFor((TickCount() + changes) * host::kCyclesPerTick);
}

void Machine::WaitFor(host::Cycles deadline) {
  Sync();
  while (now_ < deadline) {
    SleepUntil(deadline);
    Sync();
  }
  lastActivity_ = now_;
}

void Machine::QueueEntry(double frequency, std::int32_t soundSteps, std::int32_t silentSteps) {
  while (!speaker_.HasRoom(Step())) WaitFor(StepToCycles(speaker_.NextStart(Step())));
  host_.Sound(speaker_.Add(Step(), frequency, soundSteps, silentSteps));
}

void Machine::Tone(double frequency, double ticks) {
  if (!(frequency >= 37.0) || frequency > 32767.0) {
    throw PlatformError(kIllegalFunctionCall, "tone", std::to_string(frequency) + " Hz");
  }
  if (!(ticks >= 0.0) || ticks > 65535.0) {
    throw PlatformError(kIllegalFunctionCall, "tone", std::to_string(ticks) + " ticks");
  }
  const auto steps = std::max<std::int32_t>(
      1, static_cast<std::int32_t>(std::lround(ticks * host::kStepsPerTick)));
  QueueEntry(frequency, steps, 0);
}

void Machine::Play(std::string_view music) {
  for (const MusicNote& note : music_.Parse(music)) {
    QueueEntry(note.frequency, note.soundSteps, note.silentSteps);
  }
  // Foreground mode: back to the program once nothing waits and the last entry is about to
  // end, so that the next string can follow without a gap.
  constexpr std::int64_t kStepsLeftOnReturn = 10;
  WaitFor(StepToCycles(std::max(speaker_.LastStart(), speaker_.End() - kStepsLeftOnReturn)));
}

int Machine::QueuedNotes() {
  Poll();
  return speaker_.Waiting(Step());
}

std::string Machine::ReadKey() {
  Sync();
  if (keyboard_.BufferEmpty()) {
    Idle();
    return {};
  }
  return keyboard_.ReadBuffer();
}

}  // namespace estirpe::platform
