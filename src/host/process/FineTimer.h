#pragma once
// Sleeps as fine as the pacing of a real-time host needs.

#include <chrono>

namespace estirpe::host::process {

// While one lives, the system's sleeps have their finest grain, and SleepUntil sleeps to a
// deadline without waking before it. On Windows the timer runs at 1 ms (timeBeginPeriod)
// instead of its usual 15.6 ms, which SDL's waits gain from too, and the sleep is a
// high-resolution waitable timer: the C++ library's sleeps there count whole milliseconds,
// and so end up to a millisecond early (at once, below one). On POSIX the steady clock's
// sleeps are fine already.
class FineTimer {
 public:
  FineTimer();
  ~FineTimer();
  FineTimer(const FineTimer&) = delete;
  FineTimer& operator=(const FineTimer&) = delete;

  // Returns once the steady clock has reached `deadline`, never before: whatever a sleep
  // does, the clock is read again after it, and a sleep that ended early is slept again. It
  // ends late by the system's waking grain (POSIX about 0.1 ms, Windows up to about 1 ms):
  // the rest is not spun away, as the idle polls that come every millisecond would then keep
  // a core busy.
  void SleepUntil(std::chrono::steady_clock::time_point deadline) const;

 private:
  [[maybe_unused]] bool fine_ = false;      // Windows: the system timer made fine
  [[maybe_unused]] void* timer_ = nullptr;  // Windows: the waitable timer
};

}  // namespace estirpe::host::process
