#pragma once
// The program's own file, to find what was built or installed beside it, and the folder the
// system keeps a user's data of the program in.

#include <filesystem>

namespace estirpe::host::process {

// The running program's file by its full name (Linux: /proc/self/exe; Windows:
// GetModuleFileNameW); empty when the system cannot tell.
std::filesystem::path ProgramFile();

// The folder for this user's data of the program, by the system's custom: on Windows Estirpe in
// the roaming application data (%APPDATA%\Estirpe); elsewhere estirpe in $XDG_DATA_HOME, or in
// ~/.local/share when that is unset or not a full name. Empty when the system names no such
// place (no HOME). It need not exist yet.
std::filesystem::path UserDataFolder();

}  // namespace estirpe::host::process
