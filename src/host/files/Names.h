#pragma once
// File names as the program carries them: UTF-8 text, whatever the system spells them in. A
// name from the command line or a script becomes a path through PathOf, and a path becomes
// text for a message or an output through Utf8Of. On POSIX both keep the bytes as they are;
// on Windows, where a path is UTF-16 and a plain string would be taken in the ANSI code page,
// they convert between UTF-8 and UTF-16 so that every name survives (bytes that are not UTF-8
// become U+FFFD, as do unpaired surrogates on the way back).

#include <filesystem>
#include <string>
#include <string_view>

namespace estirpe::host::files {

std::filesystem::path PathOf(std::string_view utf8);
std::string Utf8Of(const std::filesystem::path& path);

}  // namespace estirpe::host::files
