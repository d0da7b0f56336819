#pragma once
// Windows' error codes as the error numbers that the file layer reports everywhere, so that a
// message reads "cannot write NAME: No such file or directory" on every system.

namespace estirpe::host::files::system {

// The errno value for the Win32 error `code` (GetLastError); EIO for one without a match.
int ErrnoOf(unsigned long code);
// ErrnoOf(GetLastError()).
int LastErrno();

}  // namespace estirpe::host::files::system
