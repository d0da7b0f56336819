#include "rle/Rle.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace estirpe::rle {

namespace {

// What it costs to code the bytes from some position to the end: compared by size first.
struct Cost {
  std::size_t bytes = 0;
  std::size_t literals = 0;
  auto operator<=>(const Cost&) const = default;
};

struct Run {
  bool repeat = false;
  std::size_t length = 0;
};

}  // namespace

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  if (size > kMaxUnpacked) {
    throw std::invalid_argument("rle::Pack: " + std::to_string(size) + " bytes, at most " +
                                std::to_string(kMaxUnpacked) + " can be unpacked");
  }

  // Shortest coding of every suffix, from the back: best[i] codes bytes[i..size).
  std::vector<Cost> best(size + 1);
  std::vector<Run> first(size);
  std::size_t equalAhead = 0;  // how many bytes from i on equal bytes[i]
  for (std::size_t i = size; i-- > 0;) {
    equalAhead = (i + 1 < size && bytes[i + 1] == bytes[i]) ? equalAhead + 1 : 1;
    Cost bestHere{SIZE_MAX, SIZE_MAX};
    Run runHere;
    const std::size_t maxRepeat = std::min(equalAhead, kMaxRun);
    // Longest runs first, so that a tie keeps the fewer, longer runs.
    for (std::size_t n = maxRepeat; n >= 2; --n) {
      const Cost c{2 + best[i + n].bytes, best[i + n].literals};
      if (c < bestHere) {
        bestHere = c;
        runHere = {true, n};
      }
    }
    const std::size_t maxLiteral = std::min(size - i, kMaxRun);
    for (std::size_t n = maxLiteral; n >= 1; --n) {
      const Cost c{1 + n + best[i + n].bytes, n + best[i + n].literals};
      if (c < bestHere) {
        bestHere = c;
        runHere = {false, n};
      }
    }
    best[i] = bestHere;
    first[i] = runHere;
  }

  std::vector<std::uint8_t> packed;
  packed.reserve(best[0].bytes + 1);
  for (std::size_t i = 0; i < size; i += first[i].length) {
    const Run run = first[i];
    if (run.repeat) {
      packed.push_back(static_cast<std::uint8_t>(kRepeatBit | run.length));
      packed.push_back(bytes[i]);
    } else {
      packed.push_back(static_cast<std::uint8_t>(run.length));
      packed.insert(packed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                    bytes.begin() + static_cast<std::ptrdiff_t>(i + run.length));
    }
  }
  if (size < kMaxUnpacked) packed.push_back(kEnd);
  return packed;
}

}  // namespace estirpe::rle
