#pragma once
// Windows keeps a few names for its devices in every folder: AUX, PRN, COM1 to COM9 and LPT1 to
// LPT9 (and their like), with any extension, are a serial port or a printer, never a file. No
// player means one as a game's file, so they are refused; NUL and CON, the sink that swallows
// what it is given and the console, are what a user does mean, and keep working.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace estirpe::host::files {

// The device a file name (UTF-8, the last part of a path) stands for by Windows' rule, in upper
// case ("COM1" for "com1.wav"), or nullopt for any other name and for NUL and CON.
std::optional<std::string> PortDeviceName(std::string_view fileName);

// The device `path` names on this system: on Windows by the rule above, on its last part;
// elsewhere none, as every name there is a file's.
std::optional<std::string> PortDeviceOf(const std::filesystem::path& path);

}  // namespace estirpe::host::files
