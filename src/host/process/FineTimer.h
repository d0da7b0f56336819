#pragma once
// Sleeps as fine as the pacing of a real-time host needs.

namespace estirpe::host::process {

// While one lives, the system's sleeps have their finest grain: on Windows the timer runs at
// 1 ms (timeBeginPeriod) instead of its usual 15.6 ms; POSIX sleeps are fine already, and there
// it does nothing. Even so a sleep may end early or late: a waiter looks at the clock after it.
class FineTimer {
 public:
  FineTimer();
  ~FineTimer();
  FineTimer(const FineTimer&) = delete;
  FineTimer& operator=(const FineTimer&) = delete;

 private:
  bool fine_ = false;
};

}  // namespace estirpe::host::process
