#pragma once
// What a script can ask of the program it runs: the picture, the characters on the screen
// and the program's variables. The program supplies it; the host only writes files.

#include <string>

#include "host/Host.h"

namespace estirpe::host::headless {

class Inspector {
 public:
  Inspector() = default;
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;
  virtual ~Inspector() = default;

  virtual Frame Snapshot() = 0;
  // 25 lines of 40 or 80 characters (UTF-8), each ended by a line feed.
  virtual std::string ScreenText() = 0;
  virtual std::string StateJson() = 0;
};

}  // namespace estirpe::host::headless
