#pragma once
// The entry functions of the fuzz targets. Each takes any bytes at all, runs them through one
// reader of outside input, and stops the process (std::abort) when the reader does something
// it must never do; crashes and undefined behaviour are the sanitizers' to report. libFuzzer
// drives them in a clang build, and a plain test feeds them the corpus in every build.

#include <cstddef>
#include <cstdint>

namespace estirpe::fuzz {

// The bytes as a data file: loaded as the graphics file and unpacked to the bank's start, shown
// as a screen file (loaded, unpacked, copied to the screen), and loaded as the keyboard handler.
int ScreenFile(const std::uint8_t* data, std::size_t size);
// The bytes as music strings, one a line, played one after another on a fake clock.
int MusicStrings(const std::uint8_t* data, std::size_t size);
// The bytes as a script for a headless run, read but not run.
int Script(const std::uint8_t* data, std::size_t size);
// The bytes as a recording to replay, read but not played; what it reads is written back out and
// must read the same.
int Recording(const std::uint8_t* data, std::size_t size);
// The bytes as a record file, read, and when accepted written out and read again.
int RecordFile(const std::uint8_t* data, std::size_t size);

}  // namespace estirpe::fuzz
