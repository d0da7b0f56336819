// Estirpe: the program's entry. Picks the host, builds the emulated PC and runs the program.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/Options.h"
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

std::unique_ptr<host::Host> MakeHost(const Options& options, host::audio::SoundRecorder* recorder) {
  if (options.headless) {
    std::ifstream file(options.scriptFile);
    if (!file) throw std::runtime_error("cannot read script " + options.scriptFile);
    auto sink = [recorder](const host::SpeakerEntry& entry) {
      if (recorder != nullptr) recorder->Add(entry);
    };
    return std::make_unique<host::headless::HeadlessHost>(
        host::headless::ParseScript(file, options.scriptFile), sink);
  }
  host::sdl::SdlOptions sdl;
  sdl.fullscreen = options.fullscreen;
  sdl.scale = options.scale;
  sdl.mute = options.mute;
  sdl.renderer = options.renderer == "gpu"        ? host::sdl::RendererChoice::kGpu
                 : options.renderer == "software" ? host::sdl::RendererChoice::kSoftware
                                                  : host::sdl::RendererChoice::kAuto;
  sdl.recorder = recorder;
  return std::make_unique<host::sdl::SdlHost>(sdl);
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void WriteRecordings(const Options& options, const host::audio::SoundRecorder& recorder,
                     host::Host& host) {
  const std::int64_t endStep = host.Now() / host::kCyclesPerStep;
  if (!options.wavFile.empty()) recorder.WriteWav(options.wavFile, endStep);
  if (!options.soundLogFile.empty()) {
    std::ofstream log(options.soundLogFile);
    if (!log) throw std::runtime_error("cannot write " + options.soundLogFile);
    recorder.WriteSoundLog(log, endStep);
  }
}

int Main(const Options& options) {
  host::audio::SoundRecorder recorder;
  const bool recording = !options.wavFile.empty() || !options.soundLogFile.empty();
  std::unique_ptr<host::Host> host = MakeHost(options, recording ? &recorder : nullptr);
  platform::Machine machine(
      *host, {options.dataDirectory.empty() ? DefaultDataDirectory()
                                            : std::filesystem::path(options.dataDirectory),
              options.seed.value_or(options.headless ? kHeadlessSeed : ClockSeed())});
  shell::Program program(machine);
  ProgramInspector inspector(program);
  auto* headless = dynamic_cast<host::headless::HeadlessHost*>(host.get());
  if (headless != nullptr) headless->SetInspector(&inspector);
  const auto tick = [&] { return host->Now() / host::kCyclesPerTick; };
  int status = 0;
  try {
    shell::Run(program);
    if (headless != nullptr) std::cout << "quit at tick " << tick() << '\n';
  } catch (const host::headless::ScriptFinished&) {
    std::cout << "script done at tick " << tick() << '\n';
  } catch (const host::WindowClosed&) {
  } catch (const platform::PlatformError& error) {
    std::cerr << "estirpe: " << error.what() << '\n';
    status = 1;
  }
  if (recording) WriteRecordings(options, recorder, *host);
  return status;
}

}  // namespace

}  // namespace estirpe::app

int main(int argc, char** argv) {
  int exitStatus = 0;
  const auto options = estirpe::app::ParseOptions(argc, argv, exitStatus);
  if (!options) return exitStatus;
  try {
    return estirpe::app::Main(*options);
  } catch (const std::exception& error) {
    std::cerr << "estirpe: " << error.what() << '\n';
    return 2;
  }
}
