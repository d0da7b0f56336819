// A page has no signals: nothing is installed and nothing is ever caught.
#include <cstdlib>

#include "host/process/StopSignals.h"

namespace estirpe::host::process {

struct StopSignals::Saved {};

StopSignals::StopSignals() = default;
StopSignals::~StopSignals() = default;

int CaughtSignal() {
  return 0;
}

void ThrowIfInterrupted() {}

const char* SignalName(int /*signal*/) {
  return "a signal";
}

void EndBy(int signal) {
  std::_Exit(128 + signal);
}

}  // namespace estirpe::host::process
