#include "host/process/StopNote.h"

#include <atomic>
#include <cstdio>
#include <iostream>

#include "host/Host.h"
#include "host/process/StopSignals.h"

namespace estirpe::host::process {

namespace {

// The one place a handler can leave word. Lock-free, so a signal handler may store to it; an
// atomic rather than a volatile sig_atomic_t, because the signal may be taken on any thread that
// does not block it (a library's own, the GL driver's; on Windows the handler has a thread of its
// own), not the one that reads the note, and only an atomic is ordered between threads. Its
// initialisation is constant, so no guard runs when the handler first reaches it.
std::atomic<int>& Caught() {
  static std::atomic<int> caught{0};
  static_assert(std::atomic<int>::is_always_lock_free);
  return caught;
}

}  // namespace

void NoteStop(int signal) noexcept {
  int none = 0;
  Caught().compare_exchange_strong(none, signal);
}

int CaughtSignal() {
  return Caught().load();
}

void ThrowIfInterrupted() {
  if (const int signal = CaughtSignal(); signal != 0) throw Interrupted{signal};
}

void FlushForEnd() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

}  // namespace estirpe::host::process
