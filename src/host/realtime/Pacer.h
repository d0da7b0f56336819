#pragma once
// Pacing of the emulated clock in a host that people watch: emulated time follows real time,
// but the PC's clock is never read from it. The emulated moments of waits fall at real
// moments; input is stamped with an emulated moment that a recording can carry. Shared by
// every real-time host; safe to read from the audio thread.

#include <atomic>
#include <chrono>

#include "host/Host.h"

namespace estirpe::host::realtime {

class Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  // After a stall, emulated time runs on from where it was: it makes up at most this much.
  static constexpr Cycles kMaxLag = kCyclesPerTick;

  // Emulated moment 0 falls now.
  Pacer();

  // The emulated moment that real time has reached: what should be sounding now. Stands
  // still while frozen.
  Cycles EmulatedNow() const;
  // When real time reaches emulated moment `cycles`, at the earliest.
  Clock::time_point RealTimeOf(Cycles cycles) const;

  // Called as a wait from `now` begins: when real time has run ahead of `now` by more than
  // kMaxLag (a slow machine, a stalled process), the lag beyond it is dropped rather than
  // made up in a rush.
  void CatchUp(Cycles now);
  // The moment at which input that has just arrived is taken in, during a wait from `now` to
  // `deadline`: the next speaker step after its arrival, later than `now`, at most `deadline`.
  Cycles StampArrival(Cycles now, Cycles deadline) const;

  // Freezing stops emulated time where it stands; thawing lets it go on from there.
  void Freeze();
  void Thaw();
  bool Frozen() const { return frozen_.load(std::memory_order_acquire); }

  static Cycles ToCycles(std::chrono::nanoseconds elapsed);
  static std::chrono::nanoseconds ToDuration(Cycles cycles);

 private:
  Clock::time_point origin_;
  // Real time not counted as emulated time: stalls dropped and freezes, in nanoseconds.
  std::atomic<std::int64_t> skippedNs_{0};
  std::atomic<bool> frozen_{false};
  std::atomic<std::int64_t> frozenAtNs_{0};  // real time since origin when frozen
};

}  // namespace estirpe::host::realtime
