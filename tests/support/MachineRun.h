#pragma once
// A program on a scripted headless machine, set up by the test and then run through any of
// its routines until they return or the script runs out.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/HeadlessHost.h"
#include "platform/Cp437.h"
#include "platform/Machine.h"
#include "platform/ScreenText.h"
#include "shell/Program.h"

namespace estirpe::testing {

struct MachineRun {
  MachineRun(const std::filesystem::path& data, const std::string& script, std::uint64_t seed = 1) {
    std::istringstream text(script);
    host = std::make_unique<host::headless::HeadlessHost>(
        host::headless::ParseScript(text, "test script"),
        [this](const host::SpeakerEntry& entry) { sounds.push_back(entry); });
    machine = std::make_unique<platform::Machine>(*host, platform::MachineOptions{data, seed});
    program = std::make_unique<shell::Program>(*machine);
  }

  // True when `routine` returned, false when the script ran out first.
  template <typename Routine>
  bool Run(Routine&& routine) {
    try {
      routine(*program);
      return true;
    } catch (const host::headless::ScriptFinished&) {
      return false;
    }
  }

  std::unique_ptr<host::headless::HeadlessHost> host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<shell::Program> program;
  std::vector<host::SpeakerEntry> sounds;
};

// One screen row as code page 437, one byte per cell (column c at index c - 1), on the text
// screens and on the graphics screen alike.
inline std::string RowText(const platform::Video& video, int row) {
  std::istringstream lines(platform::ScreenText(video));
  std::string line;
  for (int r = 1; r <= row; ++r) std::getline(lines, line);
  return platform::Utf8ToCp437(line);
}

// `length` cells of a row from a column on, as code page 437.
inline std::string TextAt(const platform::Video& video, int row, int column, std::size_t length) {
  return RowText(video, row).substr(static_cast<std::size_t>(column - 1), length);
}

}  // namespace estirpe::testing
