#pragma once
// The signals that ask the program to stop: SIGINT (Ctrl-C), SIGTERM (kill) and SIGHUP (the
// terminal went away). While a StopSignals lives they do not end the process on the spot: the
// handler only notes the signal, the hosts' waits see the note and unwind the run (Interrupted),
// and main, once the outputs are whole, lets the signal end the process after all (EndBy).
// Windows has the console's events in their place: Ctrl-C as SIGINT, Ctrl-Break as SIGBREAK,
// the console's closing as SIGTERM.

#include <memory>

namespace estirpe::host::process {

class StopSignals {
 public:
  // Installs the handlers, except for a signal that was being ignored (nohup, a background
  // job): the program keeps ignoring it.
  StopSignals();
  // Puts back the handlers there were before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct Saved;  // the handlers there were
  std::unique_ptr<Saved> saved_;
};

// The first stop signal caught since the program began, or 0.
int CaughtSignal();
// Throws host::Interrupted once a stop signal has been caught; the hosts call it in their waits.
void ThrowIfInterrupted();
// "SIGINT", "SIGTERM", "SIGHUP" (Windows: "SIGINT", "SIGBREAK", "SIGTERM"); else "a signal".
const char* SignalName(int signal);
// Ends the process by `signal` as if the program had not caught it, so that whoever started it
// sees it killed by that signal (a shell's status 128 + N). Flushes the standard streams first.
// Windows has no such end: there the exit status is 128 + N itself.
[[noreturn]] void EndBy(int signal);

}  // namespace estirpe::host::process
