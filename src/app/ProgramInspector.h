#pragma once
// What a headless script reads from the running program: its picture, its screen's characters
// and its variables.

#include <string>

#include "host/headless/Inspector.h"
#include "platform/ScreenText.h"
#include "shell/Program.h"
#include "shell/StateReport.h"

namespace estirpe::app {

class ProgramInspector : public host::headless::Inspector {
 public:
  explicit ProgramInspector(shell::Program& program) : program_(program) {}
  host::Frame Snapshot() override { return program_.machine.Snapshot(); }
  std::string ScreenText() override { return platform::ScreenText(program_.machine.Video()); }
  std::string StateJson() override { return shell::StateJson(program_); }

 private:
  shell::Program& program_;
};

}  // namespace estirpe::app
