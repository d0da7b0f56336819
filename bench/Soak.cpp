// Random play for a long time, headless, checked after every frame: the soak test's player
// run for as many frames as asked (ten million by default), split over seeds that play side
// by side. Prints each seed's report and the totals; exits with 1 if anything broke.
//   estirpe_soak [FRAMES] [SEEDS] [unchecked] [undrawn]
// "unchecked" leaves the checks out, "undrawn" the rendering of each changed picture, so
// that only the game's own speed counts.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "soak/Soak.h"

int main(int argc, char** argv) {
  using namespace estirpe;
  const std::int64_t frames = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
  const int seeds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 8);
  bool checks = true;
  bool drawing = true;
  for (int i = 3; i < argc; ++i) {
    const std::string word = argv[i];
    checks = checks && word != "unchecked";
    drawing = drawing && word != "undrawn";
  }
  if (frames < 1) {
    std::fprintf(stderr, "usage: estirpe_soak [FRAMES] [SEEDS] [unchecked] [undrawn]\n");
    return 2;
  }
  std::vector<soak::SoakReport> reports(static_cast<std::size_t>(seeds));
  const auto start = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> players;
    players.reserve(static_cast<std::size_t>(seeds));
    for (int i = 0; i < seeds; ++i) {
      players.emplace_back([&, i] {
        soak::SoakOptions options;
        options.dataDirectory = ESTIRPE_BUILT_DATA;
        options.seed = static_cast<std::uint64_t>(i) + 1;
        options.frames = frames / seeds + (i < frames % seeds ? 1 : 0);
        options.checks = checks;
        options.drawing = drawing;
        reports[static_cast<std::size_t>(i)] = soak::RunSoak(options);
      });
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::int64_t total = 0;
  std::int64_t violations = 0;
  double played = 0.0;
  for (int i = 0; i < seeds; ++i) {
    const soak::SoakReport& report = reports[static_cast<std::size_t>(i)];
    std::printf("seed %d: %s\n", i + 1, soak::Describe(report).c_str());
    total += report.frames;
    violations += report.violations;
    played += report.seconds;
  }
  std::printf(
      "%lld frames (%.1f hours of play) in %.1f s on %d threads, %.0f frames/s per thread, "
      "%s, %s; %lld violations\n",
      static_cast<long long>(total), played / 3600, seconds, seeds,
      static_cast<double>(total) / seconds / seeds,
      checks ? "checked after every frame" : "unchecked", drawing ? "drawn" : "undrawn",
      static_cast<long long>(violations));
  return violations == 0 ? 0 : 1;
}
