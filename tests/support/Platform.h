#pragma once
// What differs between the systems the tests run on, in one place: the environment, and the
// few things only a POSIX system has (FIFOs, glibc's heap figures), with the skip that says so
// on Windows.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#else
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace estirpe::testing {

#ifdef _WIN32
constexpr bool kWindows = true;
constexpr const char* kNullDevice = "NUL";
#else
constexpr bool kWindows = false;
constexpr const char* kNullDevice = "/dev/null";
#endif

inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// A FIFO at `path`; false where the system has none.
inline bool MakeFifo(const std::filesystem::path& path) {
#ifdef _WIN32
  static_cast<void>(path);
  return false;
#else
  return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

// A pipe's two ends, as descriptors: read, write.
inline bool MakePipe(std::array<int, 2>& ends) {
#ifdef _WIN32
  return ::_pipe(ends.data(), 4096, _O_BINARY) == 0;
#else
  return ::pipe(ends.data()) == 0;
#endif
}

// The bytes the C library's heap holds for the program now (glibc only; 0 elsewhere).
inline std::size_t HeapBytesInUse() {
#ifdef _WIN32
  return 0;
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace estirpe::testing

// Skips the test on Windows, saying why: `why` names what Windows has not.
#define ESTIRPE_SKIP_ON_WINDOWS(why) \
  if (::estirpe::testing::kWindows) GTEST_SKIP() << "Windows has no " << (why)
