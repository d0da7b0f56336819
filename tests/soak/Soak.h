#pragma once
// Long random play of the game on a virtual clock: random holds of the direction, fire and
// pause keys, sent as key events, game after game. After every frame it checks the screen
// invariant and the counters' ranges, and counts what breaks.

#include <cstdint>
#include <filesystem>
#include <string>

namespace estirpe::soak {

struct SoakOptions {
  std::filesystem::path dataDirectory;
  std::uint64_t seed = 1;
  std::int64_t frames = 10'000;
  // The screen invariant and the counters' ranges after every frame.
  bool checks = true;
  // Every changed picture rendered for the host, as a window would be given it.
  bool drawing = true;
};

struct SoakReport {
  std::int64_t frames = 0;  // frames that ran to their end (the last of each game does not)
  std::int64_t games = 0;   // games played, the unfinished last one included
  std::int64_t violations = 0;
  std::string firstViolation;  // with its game and frame
  double seconds = 0.0;        // on the machine's own clock
  // How far play went, to show that it reached more than the first seconds of a game.
  std::int64_t pauses = 0;
  std::int64_t womenDelivered = 0;
  std::int64_t births = 0;
  std::int64_t childrenGone = 0;
  std::int64_t foodGained = 0;
  std::int64_t wounds = 0;
  int mostChildren = 0;
  std::int64_t longestGame = 0;  // in frames
};

SoakReport RunSoak(const SoakOptions& options);

// The report as one line of text.
std::string Describe(const SoakReport& report);

}  // namespace estirpe::soak
