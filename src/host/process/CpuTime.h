#pragma once
// The processor time the process has used so far, all its threads, user and system together:
// what a measurement of the program's cost reads.

#include <chrono>

namespace estirpe::host::process {

std::chrono::nanoseconds ProcessCpuTime();

}  // namespace estirpe::host::process
