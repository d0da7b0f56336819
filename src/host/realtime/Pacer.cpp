/*
 * Maps the steady clock to emulated cycles and back. Emulated time is the real time since origin_
 * less skippedNs_, which grows when CatchUp drops a lag or Thaw ends a freeze; the origin itself
 * stays put. The shared values are atomics, so that another thread can read the time while it is
 * adjusted.
 */
#include "host/realtime/Pacer.h"

#include <algorithm>

namespace estirpe::host::realtime {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t NanosSince(Pacer::Clock::time_point origin) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Pacer::Clock::now() - origin).count();
}

}  // namespace

Pacer::Pacer() : origin_(Clock::now()) {}

Cycles Pacer::ToCycles(std::chrono::nanoseconds elapsed) {
  // Whole seconds apart, so that the product cannot overflow however long the program runs.
  const std::int64_t ns = elapsed.count();
  const std::int64_t seconds = ns / kNanosPerSecond;
  const std::int64_t rest = ns % kNanosPerSecond;
  return seconds * kTimerHz + rest * kTimerHz / kNanosPerSecond;
}

std::chrono::nanoseconds Pacer::ToDuration(Cycles cycles) {
  const std::int64_t seconds = cycles / kTimerHz;
  const std::int64_t rest = cycles % kTimerHz;
  // Rounded up, so that the clock has reached `cycles` by then.
  const std::int64_t restNs = (rest * kNanosPerSecond + kTimerHz - 1) / kTimerHz;
  return std::chrono::nanoseconds(seconds * kNanosPerSecond + restNs);
}

Cycles Pacer::EmulatedNow() const {
  const std::int64_t real =
      Frozen() ? frozenAtNs_.load(std::memory_order_acquire) : NanosSince(origin_);
  return ToCycles(std::chrono::nanoseconds(real - skippedNs_.load(std::memory_order_acquire)));
}

// The inverse of EmulatedNow; the result holds until the skipped time next grows.
Pacer::Clock::time_point Pacer::RealTimeOf(Cycles cycles) const {
  return origin_ + std::chrono::nanoseconds(skippedNs_.load(std::memory_order_acquire)) +
         ToDuration(cycles);
}

void Pacer::CatchUp(Cycles now) {
  const Cycles lag = EmulatedNow() - now;
  if (lag <= kMaxLag) return;
  // With a lag of three times kMaxLag, two are skipped and one is left to make up.
  skippedNs_.fetch_add(ToDuration(lag - kMaxLag).count(), std::memory_order_acq_rel);
}

Cycles Pacer::StampArrival(Cycles now, Cycles deadline) const {
  const Cycles arrival = std::max(EmulatedNow(), now);
  // An arrival exactly on a step goes to the following one: at 3 steps it gives 4, as does 3.5.
  const Cycles nextStep = (arrival / kCyclesPerStep + 1) * kCyclesPerStep;
  return std::min(nextStep, deadline);
}

void Pacer::Freeze() {
  if (Frozen()) return;
  // Stored before the flag, so a reader that sees the flag set also sees this moment.
  frozenAtNs_.store(NanosSince(origin_), std::memory_order_release);
  frozen_.store(true, std::memory_order_release);
}

void Pacer::Thaw() {
  if (!Frozen()) return;
  // Frozen at 5 s and thawed at 8 s, 3 s more are skipped, and emulated time resumes from where it
  // stood. Added before the flag falls, so a reader that finds it down already counts the freeze.
  skippedNs_.fetch_add(NanosSince(origin_) - frozenAtNs_.load(std::memory_order_acquire),
                       std::memory_order_acq_rel);
  frozen_.store(false, std::memory_order_release);
}

}  // namespace estirpe::host::realtime
