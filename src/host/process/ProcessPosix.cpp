// The process layer on POSIX systems: the arguments and the streams are as the program got
// them, and the timers are fine already.

#include <sys/resource.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "host/process/CommandLine.h"
#include "host/process/CpuTime.h"
#include "host/process/FineTimer.h"
#include "host/process/ProgramFile.h"

namespace estirpe::host::process {

Arguments::Arguments(int argc, char** argv) : text_(argv, argv + argc) {
  for (std::string& argument : text_) values_.push_back(argument.data());
  values_.push_back(nullptr);
}

ParentConsole::ParentConsole() = default;
ParentConsole::~ParentConsole() = default;

void ShowErrorBox(const std::string& /*title*/, const std::string& /*text*/) {}

std::filesystem::path ProgramFile() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

std::filesystem::path UserDataFolder() {
  // A relative XDG_DATA_HOME is to be ignored, as the XDG rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::filesystem::path(data) / "estirpe";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::filesystem::path(home) / ".local" / "share" / "estirpe";
}

std::chrono::nanoseconds ProcessCpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
  const auto micros = std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return seconds + micros;
}

FineTimer::FineTimer() = default;
FineTimer::~FineTimer() = default;

void FineTimer::SleepUntil(std::chrono::steady_clock::time_point deadline) const {
  // sleep_until ends at the deadline or after it; a signal does not cut it short either.
  while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_until(deadline);
}

}  // namespace estirpe::host::process
