#pragma once
// Runs the whole program headless on a script, in this process, and keeps what it left.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"

namespace estirpe::testing {

struct ProgramRun {
  ProgramRun(const std::filesystem::path& data, const std::string& script, std::uint64_t seed = 1) {
    std::istringstream text(script);
    host = std::make_unique<host::headless::HeadlessHost>(
        host::headless::ParseScript(text, "test script"),
        [this](const host::SpeakerEntry& entry) { sounds.push_back(entry); });
    machine = std::make_unique<platform::Machine>(*host, platform::MachineOptions{data, seed});
    program = std::make_unique<shell::Program>(*machine);
    try {
      shell::Run(*program);
      quit = true;
    } catch (const host::headless::ScriptFinished&) {
    }
    tick = host->Now() / host::kCyclesPerTick;
  }

  std::unique_ptr<host::headless::HeadlessHost> host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<shell::Program> program;
  std::vector<host::SpeakerEntry> sounds;
  bool quit = false;
  std::int64_t tick = 0;
};

}  // namespace estirpe::testing
