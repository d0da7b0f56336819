#pragma once
// Runs the whole program headless on a script, in this process, and keeps what it left.

#include "support/MachineRun.h"

namespace estirpe::testing {

struct ProgramRun : MachineRun {
  ProgramRun(const std::filesystem::path& data, const std::string& script, std::uint64_t seed = 1)
      : MachineRun(data, script, seed) {
    quit = Run([](shell::Program& program) { shell::Run(program); });
    tick = machine->TickCount();
  }

  bool quit = false;
  std::int64_t tick = 0;
};

}  // namespace estirpe::testing
