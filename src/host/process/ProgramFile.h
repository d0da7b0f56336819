#pragma once
// The program's own file, to find what was built or installed beside it.

#include <filesystem>

namespace estirpe::host::process {

// The running program's file by its full name (Linux: /proc/self/exe; Windows:
// GetModuleFileNameW); empty when the system cannot tell.
std::filesystem::path ProgramFile();

}  // namespace estirpe::host::process
