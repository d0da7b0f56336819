// The stop signals on Windows, which has no POSIX signals for them: the console's control
// events. Ctrl-C is noted as SIGINT, Ctrl-Break as SIGBREAK, and the console's closing, the
// user's logging off and the system's shutting down as SIGTERM. The hosts' waits see the note
// as on POSIX. Windows cannot end a process "by a signal", so EndBy ends it with the status
// that a POSIX shell would report for one: 128 + N (130 for Ctrl-C, 149 for Ctrl-Break, 143
// for a close).

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "host/process/StopNote.h"
#include "host/process/StopSignals.h"

namespace estirpe::host::process {

namespace {

// How long a closing console waits for the run to unwind and its outputs to be finished: the
// system ends the process itself once the handler returns, or after 5 seconds at most.
constexpr DWORD kCloseGraceMs = 5000;

BOOL WINAPI Handler(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
      signal = SIGINT;
      break;
    case CTRL_BREAK_EVENT:
      signal = SIGBREAK;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      signal = SIGTERM;
      break;
    default:
      return FALSE;
  }
  NoteStop(signal);
  // For Ctrl-C and Ctrl-Break the process goes on; for a close it would end on return, before
  // main had finished the outputs: EndBy ends it first, while this waits.
  if (signal == SIGTERM) ::Sleep(kCloseGraceMs);
  return TRUE;
}

}  // namespace

struct StopSignals::Saved {
  bool installed = false;
};

StopSignals::StopSignals() : saved_(std::make_unique<Saved>()) {
  saved_->installed = ::SetConsoleCtrlHandler(Handler, TRUE) != 0;
}

StopSignals::~StopSignals() {
  if (saved_->installed) ::SetConsoleCtrlHandler(Handler, FALSE);
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGBREAK:
      return "SIGBREAK";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

void EndBy(int signal) {
  FlushForEnd();
  std::_Exit(128 + signal);
}

}  // namespace estirpe::host::process
