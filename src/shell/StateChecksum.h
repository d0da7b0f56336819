#pragma once
// One number for the whole state of a run: the emulated PC and the program's variables.
// Recordings carry it so that a replay can tell the moment it parts from the recorded run.

#include <cstdint>

#include "shell/Program.h"

namespace estirpe::shell {

std::uint64_t StateChecksum(const Program& program);

}  // namespace estirpe::shell
