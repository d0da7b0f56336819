#include "host/process/StopSignals.h"

#include <array>
#include <csignal>
#include <cstdlib>

#include "host/process/StopNote.h"

namespace estirpe::host::process {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

void Note(int signal) {
  NoteStop(signal);
}

}  // namespace

struct StopSignals::Saved {
  std::array<bool, kStopSignals.size()> installed{};
  std::array<struct sigaction, kStopSignals.size()> before{};
};

StopSignals::StopSignals() : saved_(std::make_unique<Saved>()) {
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Reads and writes (a sound log into a pipe) go on after the handler instead of failing. The
  // waits are not woken by the signal either way: SDL's and the steady clock's sleeps carry on
  // through it, so a real-time host looks at the note often enough by itself.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction& before = saved_->before[i];
    if (sigaction(kStopSignals[i], nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
      continue;
    }
    saved_->installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (saved_->installed[i]) sigaction(kStopSignals[i], &saved_->before[i], nullptr);
  }
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

void EndBy(int signal) {
  FlushForEnd();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Not reached for a signal whose default is to end the process; the shell's number otherwise.
  std::_Exit(128 + signal);
}

}  // namespace estirpe::host::process
