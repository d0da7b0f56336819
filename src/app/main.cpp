// Estirpe: the program's entry. Picks the host, builds the emulated PC and runs the program.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/ExitStatus.h"
#include "app/Options.h"
#include "app/Outputs.h"
#include "app/ScriptFile.h"
#include "host/audio/SoundRecorder.h"
#include "host/headless/HeadlessHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "platform/ScreenText.h"
#include "shell/Program.h"
#include "shell/StateReport.h"

namespace estirpe::app {

namespace {

constexpr std::uint64_t kHeadlessSeed = 1;

// The data built next to the program, or installed beside it under share/.
std::filesystem::path DefaultDataDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path here =
      error ? std::filesystem::current_path() : program.parent_path();
  const std::filesystem::path installed = here / ".." / ESTIRPE_INSTALL_DATA_SUBDIR;
  if (std::filesystem::is_directory(installed, error)) return installed.lexically_normal();
  return here / "data";
}

class ProgramInspector : public host::headless::Inspector {
 public:
  explicit ProgramInspector(shell::Program& program) : program_(program) {}
  host::Frame Snapshot() override { return program_.machine.Snapshot(); }
  std::string ScreenText() override { return platform::ScreenText(program_.machine.Video()); }
  std::string StateJson() override { return shell::StateJson(program_); }

 private:
  shell::Program& program_;
};

std::unique_ptr<host::Host> MakeHost(const Options& options,
                                     std::optional<host::headless::Script> script,
                                     host::audio::SoundRecorder* recorder) {
  if (script) {
    auto sink = [recorder](const host::SpeakerEntry& entry) {
      if (recorder != nullptr) recorder->Add(entry);
    };
    return std::make_unique<host::headless::HeadlessHost>(std::move(*script), sink);
  }
  host::sdl::SdlOptions sdl;
  sdl.fullscreen = options.fullscreen;
  sdl.scale = options.scale;
  sdl.mute = options.mute;
  sdl.recorder = recorder;
  return std::make_unique<host::sdl::SdlHost>(sdl);
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void Report(const std::exception& error) {
  std::cerr << "estirpe: " << error.what() << '\n';
}

ExitStatus Main(const Options& options) {
  // Everything the user named is read or opened before the program starts.
  std::optional<host::headless::Script> script;
  if (options.headless) script = ReadScriptFile(options.scriptFile);
  RunOutputs outputs = OpenOutputs(options, script ? &*script : nullptr);
  host::audio::SoundRecorder recorder;
  std::unique_ptr<host::Host> host =
      MakeHost(options, std::move(script), outputs.Recording() ? &recorder : nullptr);
  platform::Machine machine(
      *host, {options.dataDirectory.empty() ? DefaultDataDirectory()
                                            : std::filesystem::path(options.dataDirectory),
              options.seed.value_or(options.headless ? kHeadlessSeed : ClockSeed())});
  shell::Program program(machine);
  ProgramInspector inspector(program);
  auto* headless = dynamic_cast<host::headless::HeadlessHost*>(host.get());
  if (headless != nullptr) headless->SetInspector(&inspector);
  const auto tick = [&] { return host->Now() / host::kCyclesPerTick; };
  ExitStatus status = ExitStatus::kSuccess;
  try {
    shell::Run(program);
    if (headless != nullptr) std::cout << "quit at tick " << tick() << '\n';
  } catch (const host::headless::ScriptFinished&) {
    std::cout << "script done at tick " << tick() << '\n';
  } catch (const host::WindowClosed&) {
  } catch (const platform::PlatformError& error) {
    Report(error);
    status = ExitStatus::kDataFile;
  } catch (const host::files::OutputError& error) {
    Report(error);
    status = ExitStatus::kOutput;
  }
  // The sound of the run so far is kept however it ended.
  try {
    WriteRecordings(outputs, recorder, host->Now() / host::kCyclesPerStep);
  } catch (const host::files::OutputError& error) {
    Report(error);
    if (status == ExitStatus::kSuccess) status = ExitStatus::kOutput;
  }
  return status;
}

}  // namespace

}  // namespace estirpe::app

int main(int argc, char** argv) {
  using estirpe::app::ExitStatus;
  int exitStatus = 0;
  const auto options = estirpe::app::ParseOptions(argc, argv, exitStatus);
  if (!options) return exitStatus;
  ExitStatus status = ExitStatus::kOther;
  try {
    status = estirpe::app::Main(*options);
  } catch (const estirpe::app::InputError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kBadInput;
  } catch (const estirpe::host::headless::ScriptError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kBadInput;
  } catch (const estirpe::host::files::OutputError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kOutput;
  } catch (const estirpe::platform::PlatformError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kDataFile;
  } catch (const std::exception& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kOther;
  }
  return Code(status);
}
