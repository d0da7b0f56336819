// Estirpe: the program's entry. Picks the host, builds the emulated PC and runs the program.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Options.h"
#include "app/Recordings.h"
#include "host/audio/SoundRecorder.h"
#include "host/headless/HeadlessHost.h"
#include "host/record/RecordingHost.h"
#include "host/record/ReplayHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "platform/ScreenText.h"
#include "shell/Program.h"
#include "shell/StateChecksum.h"
#include "shell/StateReport.h"

namespace estirpe::app {

namespace {

constexpr std::uint64_t kHeadlessSeed = 1;
constexpr int kReplayDiffersStatus = 5;
constexpr int kInputFileStatus = 3;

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

std::vector<host::headless::ScriptAction> ReadScript(const Options& options) {
  std::ifstream file(options.scriptFile);
  if (!file) throw std::runtime_error("cannot read script " + options.scriptFile);
  auto script = host::headless::ParseScript(file, options.scriptFile);
  if (!options.replayFile.empty()) {
    // A replay's input is the recording's; a script only looks at it.
    for (const auto& action : script) {
      using Kind = host::headless::ScriptAction::Kind;
      if (action.kind == Kind::kKey || action.kind == Kind::kText) {
        throw host::headless::ScriptError(options.scriptFile + " line " +
                                          std::to_string(action.line) +
                                          ": a replay's script cannot press keys or type");
      }
    }
  }
  return script;
}

std::unique_ptr<host::Host> MakeHost(const Options& options, host::audio::SoundRecorder* recorder) {
  if (options.headless) {
    auto sink = [recorder](const host::SpeakerEntry& entry) {
      if (recorder != nullptr) recorder->Add(entry);
    };
    const bool replaying = !options.replayFile.empty();
    return std::make_unique<host::headless::HeadlessHost>(
        options.scriptFile.empty() ? std::vector<host::headless::ScriptAction>{}
                                   : ReadScript(options),
        sink, !replaying);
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
                     const platform::Machine& machine) {
  const std::int64_t endStep = machine.Step();
  if (!options.wavFile.empty()) recorder.WriteWav(options.wavFile, endStep);
  if (!options.soundLogFile.empty()) {
    std::ofstream log(options.soundLogFile);
    if (!log) throw std::runtime_error("cannot write " + options.soundLogFile);
    recorder.WriteSoundLog(log, endStep);
  }
}

// The hosts of one run: the back-end, and around it the recorder or the replay, if asked for.
struct Hosts {
  std::unique_ptr<host::Host> backEnd;
  std::optional<host::record::Recording> replayed;
  std::ofstream recordFile;
  std::unique_ptr<host::record::RecordingWriter> writer;
  std::unique_ptr<host::record::RecordingHost> recording;
  std::unique_ptr<host::record::ReplayHost> replay;
  shell::Program* program = nullptr;  // whose state the checksums take, once it exists

  host::Host& Outer() {
    if (recording) return *recording;
    if (replay) return *replay;
    return *backEnd;
  }
  std::uint64_t Checksum() const { return shell::StateChecksum(*program); }
};

int Main(const Options& options) {
  const platform::DataFiles files(options.dataDirectory.empty()
                                      ? DefaultDataDirectory()
                                      : std::filesystem::path(options.dataDirectory));
  Hosts hosts;
  // A recording that cannot be replayed here is refused before anything runs.
  if (!options.replayFile.empty()) hosts.replayed = ReadReplay(options.replayFile, files);
  const std::uint64_t seed =
      hosts.replayed ? hosts.replayed->header.seed
                     : options.seed.value_or(options.headless ? kHeadlessSeed : ClockSeed());
  if (!options.recordFile.empty()) {
    hosts.recordFile.open(options.recordFile, std::ios::binary | std::ios::trunc);
    if (!hosts.recordFile) throw std::runtime_error("cannot write " + options.recordFile);
  }

  host::audio::SoundRecorder recorder;
  const bool recordingSound = !options.wavFile.empty() || !options.soundLogFile.empty();
  hosts.backEnd = MakeHost(options, recordingSound ? &recorder : nullptr);
  const auto checksum = [&hosts] { return hosts.Checksum(); };
  if (hosts.recordFile.is_open()) {
    hosts.writer =
        std::make_unique<host::record::RecordingWriter>(hosts.recordFile, options.recordFile);
    hosts.writer->WriteHeader(RecordingHeader(files, seed));
    hosts.recording =
        std::make_unique<host::record::RecordingHost>(*hosts.backEnd, *hosts.writer, checksum);
  } else if (hosts.replayed) {
    hosts.replay =
        std::make_unique<host::record::ReplayHost>(*hosts.backEnd, *hosts.replayed, checksum);
  }

  platform::Machine machine(hosts.Outer(), {files.Directory(), seed});
  shell::Program program(machine);
  hosts.program = &program;
  ProgramInspector inspector(program);
  auto* headless = dynamic_cast<host::headless::HeadlessHost*>(hosts.backEnd.get());
  if (headless != nullptr) headless->SetInspector(&inspector);

  const auto ended = [&](host::record::Ending ending) {
    if (hosts.recording) hosts.recording->End(machine.Now(), ending);
  };
  const auto tick = [&] { return machine.TickCount(); };
  int status = 0;
  try {
    try {
      shell::Run(program);
      ended(host::record::Ending::kQuit);
      if (hosts.replay) {
        std::cout << hosts.replay->Conclude(machine.Now(), true) << '\n';
      } else if (headless != nullptr) {
        std::cout << "quit at tick " << tick() << '\n';
      }
    } catch (const host::headless::ScriptFinished&) {
      ended(host::record::Ending::kScriptDone);
      std::cout << "script done at tick " << tick() << '\n';
    } catch (const host::WindowClosed&) {
      ended(host::record::Ending::kClosed);
      if (hosts.replay) std::cout << "replay stopped at tick " << tick() << ": window closed\n";
    } catch (const host::record::ReplayEnded&) {
      std::cout << hosts.replay->Conclude(machine.Now(), false) << '\n';
    }
  } catch (const host::record::ReplayDiffers& error) {
    std::cerr << "estirpe: " << options.replayFile << ": " << error.what() << '\n';
    status = kReplayDiffersStatus;
  } catch (const platform::PlatformError& error) {
    std::cerr << "estirpe: " << error.what() << '\n';
    status = 1;
  }
  if (recordingSound) WriteRecordings(options, recorder, machine);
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
  } catch (const estirpe::host::record::RecordingError& error) {
    std::cerr << "estirpe: " << error.what() << '\n';
    return estirpe::app::kInputFileStatus;
  } catch (const estirpe::platform::PlatformError& error) {
    std::cerr << "estirpe: " << error.what() << '\n';
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "estirpe: " << error.what() << '\n';
    return 2;
  }
}
