#pragma once
// One number for the whole state of a run: the emulated PC and the program's variables.
// Recordings carry it so that a replay can tell the moment it parts from the recorded run.
// Beside it they may carry a few bits for each part of the state, which cannot prove two states
// equal (the whole number does that) but say, once they differ, where: a hex digit for each part
// of the PC, then one for each of 16 buckets into which the program's variables are hashed by
// name, so that a bucket that differs names the few variables that may.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/Program.h"

namespace estirpe::shell {

struct StateSums {
  std::uint64_t whole = 0;
  std::string parts;  // lowercase hex digits, kStateParts of them
};

inline constexpr std::size_t kVariableBuckets = 16;
inline constexpr std::size_t kStateParts = platform::kMachineParts + kVariableBuckets;

std::uint64_t StateChecksum(const Program& program);
// The whole, and the parts beside it.
StateSums SplitStateChecksum(const Program& program);

// What differs between the parts a recording carries and the program's now, for a person:
// "the video; the random numbers; one of playerRow, clubTimer or food". Empty when no part
// shows a difference; a note when the recorded parts are not laid out as these are.
std::string StateDifferences(const Program& program, std::string_view recorded,
                             std::string_view now);

}  // namespace estirpe::shell
