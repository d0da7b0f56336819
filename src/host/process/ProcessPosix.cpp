// The process layer on POSIX systems: the arguments and the streams are as the program got
// them, and the timers are fine already.

#include <system_error>

#include "host/process/CommandLine.h"
#include "host/process/FineTimer.h"
#include "host/process/ProgramFile.h"

namespace estirpe::host::process {

Arguments::Arguments(int argc, char** argv) : text_(argv, argv + argc) {
  for (std::string& argument : text_) values_.push_back(argument.data());
  values_.push_back(nullptr);
}

ParentConsole::ParentConsole() = default;
ParentConsole::~ParentConsole() = default;

std::filesystem::path ProgramFile() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

FineTimer::FineTimer() = default;
FineTimer::~FineTimer() = default;

}  // namespace estirpe::host::process
