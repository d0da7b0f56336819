#pragma once
// C streams (FILE*) on files by any name, for the readers that read through stdio.

#include <cstdio>
#include <filesystem>

namespace estirpe::host::files {

// fopen of `path`, by its wide name on Windows (_wfopen), where fopen would take the name in
// the ANSI code page. Null with errno set when it cannot be opened.
std::FILE* OpenCFile(const std::filesystem::path& path, const char* mode);
// An anonymous temporary file for reading and writing, gone when closed: tmpfile on POSIX; on
// Windows a file in the user's temporary folder deleted on close, as msvcrt's tmpfile writes in
// the root of the drive, where a user may not. Null with errno set when it cannot be made.
std::FILE* TemporaryCFile();

}  // namespace estirpe::host::files
