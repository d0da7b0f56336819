// Estirpe: the program's entry. Picks the host, builds the emulated PC and runs the program.

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/DataDirectory.h"
#include "app/ErrorCapture.h"
#include "app/ExitStatus.h"
#include "app/Options.h"
#include "app/Outputs.h"
#include "app/PadMapping.h"
#include "app/ProgramInspector.h"
#include "app/ProgramMain.h"
#include "app/RecordPlace.h"
#include "app/RecordStore.h"
#include "app/Recordings.h"
#include "app/RunFiles.h"
#include "app/ScriptFile.h"
#include "app/StatusText.h"
#include "app/VideoOutput.h"
#include "app/WindowIcon.h"
#include "host/audio/SoundRecorder.h"
#include "host/files/Names.h"
#include "host/files/OutputFile.h"
#include "host/files/OutputStream.h"
#include "host/files/Printable.h"
#include "host/headless/HeadlessHost.h"
#include "host/process/CommandLine.h"
#include "host/process/StopSignals.h"
#include "host/record/RecordingHost.h"
#include "host/record/ReplayHost.h"
#include "host/record/ViewerHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "shell/Program.h"
#include "shell/RecordFile.h"
#include "shell/StateChecksum.h"
#include "shell/StateReport.h"

namespace estirpe::app {

namespace {

constexpr std::uint64_t kHeadlessSeed = 1;

host::headless::Script ReadScript(const Options& options) {
  host::headless::Script script = ReadScriptFile(options.scriptFile);
  // A replay's input is the recording's; a script only looks at it, until it takes over.
  if (!options.replayFile.empty() && !options.takeOverTick && script.FirstInputLine() != 0) {
    throw host::headless::ScriptError(host::files::Printable(options.scriptFile) + ":" +
                                      std::to_string(script.FirstInputLine()) +
                                      ": a replay's script cannot press keys or type");
  }
  return script;
}

// The files the script's shot, text and state commands write, each at its first line.
std::vector<ScriptOutput> OutputsOf(const host::headless::Script& script) {
  std::vector<ScriptOutput> outputs;
  for (const auto& command : script.Commands()) {
    using Kind = host::headless::ScriptAction::Kind;
    const char* name = command.kind == Kind::kShot         ? "shot"
                       : command.kind == Kind::kScreenText ? "text"
                                                           : "state";
    outputs.push_back({command.argument, command.line, name});
  }
  return outputs;
}

std::unique_ptr<host::Host> MakeHost(const Options& options,
                                     std::optional<host::headless::Script> script,
                                     host::audio::SoundRecorder* recorder) {
  if (options.headless) {
    auto sink = [recorder](const host::SpeakerEntry& entry) {
      if (recorder != nullptr) recorder->Add(entry);
    };
    // A replay ends with the recording, unless a script takes it over and plays on.
    const bool replaying = !options.replayFile.empty() && !options.takeOverTick;
    return std::make_unique<host::headless::HeadlessHost>(
        script ? std::move(*script) : host::headless::Script{}, sink, !replaying);
  }
  host::sdl::SdlOptions sdl;
  sdl.fullscreen = options.fullscreen;
  sdl.scale = options.scale;
  sdl.mute = options.mute;
  sdl.keepRunning = options.keepRunning;
  sdl.renderer = options.renderer == "gpu"        ? host::sdl::RendererChoice::kGpu
                 : options.renderer == "software" ? host::sdl::RendererChoice::kSoftware
                                                  : host::sdl::RendererChoice::kAuto;
  sdl.recorder = recorder;
  sdl.icon = WindowIcon();
  sdl.iconSize = kWindowIconSize;
  sdl.statusText = StatusText;
  return std::make_unique<host::sdl::SdlHost>(sdl);
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void Report(const std::exception& error) {
  std::cerr << "estirpe: " << error.what() << '\n';
}

// The hosts of one run: the back-end, and around it the recorder or the replay, if asked for.
struct Hosts {
  std::unique_ptr<host::Host> backEnd;
  std::optional<host::record::Recording> replayed;
  std::optional<host::files::OutputStream> recordFile;
  std::unique_ptr<host::record::RecordingWriter> writer;
  std::unique_ptr<host::record::RecordingHost> recording;
  std::unique_ptr<host::record::ReplayHost> replay;
  const shell::Program* program = nullptr;  // whose state the checksums take, once it exists

  host::Host& Outer() {
    if (recording) return *recording;
    if (replay) return *replay;
    return *backEnd;
  }
};

// A replay watched in the window stays at its end, where the viewer may go back from: true
// when it does (the run starts over), false once the window is closed or a signal has stopped
// the program. The line of the end is said then, as it is at once without a window.
bool StayAtTheEnd(host::record::ViewerHost& viewer, host::Cycles now, std::int64_t tick,
                  const std::string& line, std::optional<std::string>& endLine) {
  endLine = line;
  try {
    viewer.StartOver(viewer.WaitAtEnd(now));
    return true;
  } catch (const host::WindowClosed&) {
    std::cout << line << '\n';
    return false;
  } catch (const host::Interrupted& stop) {
    std::cout << line << '\n';
    std::cerr << "estirpe: interrupted by " << host::process::SignalName(stop.signal) << " at tick "
              << tick << '\n';
    return false;
  }
}

ExitStatus Main(const Options& options, ErrorCapture& errors) {
  const platform::DataFiles files(options.dataDirectory.empty()
                                      ? DefaultDataDirectory()
                                      : host::files::PathOf(options.dataDirectory));
  // A device's name is refused before anything reads from it.
  CheckNoDevices(FilesOfTheRun(options, files.Directory(), {}));
  Hosts hosts;
  std::optional<std::int64_t> lastTick;  // of the recording replayed
  // A recording that cannot be replayed here is refused before anything runs.
  if (!options.replayFile.empty()) {
    hosts.replayed = ReadReplay(options.replayFile, files);
    if (const auto note = VersionNote(options.replayFile, hosts.replayed->header)) {
      std::cerr << "estirpe: note: " << *note << '\n';
    }
    // A game can be taken over up to its recording's last moment, not past it.
    lastTick = hosts.replayed->length / host::kCyclesPerTick;
    if (options.takeOverTick && *options.takeOverTick > *lastTick) {
      throw UsageError("--take-over: tick " + std::to_string(*options.takeOverTick) +
                       " is past the end of " + host::files::Printable(options.replayFile) +
                       " (tick " + std::to_string(*lastTick) + ")");
    }
  }
  const std::uint64_t seed =
      hosts.replayed ? hosts.replayed->header.seed
                     : options.seed.value_or(options.headless ? kHeadlessSeed : ClockSeed());
  // Everything else the user named is read or opened before the program starts too.
  std::optional<host::headless::Script> script;
  if (options.headless && !options.scriptFile.empty()) script = ReadScript(options);
  const std::vector<RunFile> runFiles = FilesOfTheRun(
      options, files.Directory(), script ? OutputsOf(*script) : std::vector<ScriptOutput>{});
  CheckNoDevices(runFiles);  // the script's outputs too
  CheckDistinct(runFiles);
  RunOutputs outputs = OpenOutputs(options, script ? &*script : nullptr);
  VideoOutput video = VideoOutput::Open(options, lastTick);
  // The recording is written in place, to be read while it grows: it is only checked now, and
  // emptied once the window is open and the run is about to start, so that a run that cannot
  // start leaves an old recording of that name as it was.
  if (!options.recordFile.empty()) {
    host::files::OutputFile::Check(host::files::PathOf(options.recordFile));
  }
  std::optional<RecordStore> recordStore;
  if (!options.recordTableFile.empty())
    recordStore.emplace(host::files::PathOf(options.recordTableFile));
  const shell::RecordTable records = recordStore ? recordStore->Open() : shell::RecordTable{};
  std::optional<host::record::Header> header;
  if (!options.recordFile.empty()) {
    // A game taken over from a replay starts from the table the replayed one started with.
    header = RecordingHeader(files, seed,
                             hosts.replayed ? StartingTable(hosts.replayed->header) : records);
  }

  host::audio::SoundRecorder recorder;
  hosts.backEnd = MakeHost(options, std::move(script), outputs.Recording() ? &recorder : nullptr);
  const auto checksum = ReplaySum(hosts.program);
  const auto sums = RecordingSums(hosts.program);
  const auto startRecording = [&] {
    hosts.recordFile.emplace(host::files::PathOf(options.recordFile));
    hosts.writer =
        std::make_unique<host::record::RecordingWriter>(*hosts.recordFile, options.recordFile);
    hosts.writer->WriteHeader(*header);
  };
  if (!options.recordFile.empty() && !hosts.replayed) {
    startRecording();
    hosts.recording =
        std::make_unique<host::record::RecordingHost>(*hosts.backEnd, *hosts.writer, sums);
  }
  // In the window a replay is watched: the viewer's keys, the seeks and the take-over.
  std::optional<host::record::ViewerHost> viewer;
  if (hosts.replayed && !options.headless) {
    viewer.emplace(*hosts.backEnd, hosts.replayed->length);
    const auto& end = hosts.replayed->end;
    viewer->GoesOnAtTheEnd(!end || end->ending != host::record::Ending::kQuit);
    viewer->RecordsTo(options.recordFile.empty() ? "" : host::files::Printable(options.recordFile));
    viewer->KeysFrom([&hosts] { return hosts.replay->KeysDown(); });
  }
  // Taken over, the game goes on live; with --record, its recording holds what was replayed
  // up to there, then the player's own input.
  std::optional<std::int64_t> takenOverAt;
  const auto takeOver = [&](host::Cycles at) {
    takenOverAt = at / host::kCyclesPerTick;
    std::cout << "replay taken over at tick " << *takenOverAt << '\n';
    if (!hosts.recording) return;
    hosts.recordFile.emplace(host::files::PathOf(options.recordFile));
    hosts.writer =
        std::make_unique<host::record::RecordingWriter>(*hosts.recordFile, options.recordFile);
    CarryOn(*hosts.replayed, *hosts.replay, *header, *hosts.writer, *hosts.recording, at);
  };

  ExitStatus status = ExitStatus::kSuccess;
  std::int64_t steps = 0;
  // A seek back runs the replay again from its start: a new PC and program each time.
  std::optional<std::string> endLine;  // what the replay said when it last reached its end
  for (bool again = true; again;) {
    again = false;
    if (hosts.replayed) {
      hosts.recording.reset();
      hosts.replay = std::make_unique<host::record::ReplayHost>(
          viewer ? static_cast<host::Host&>(*viewer) : *hosts.backEnd, *hosts.replayed, checksum,
          ReplayNotes(hosts.program));
      hosts.replay->OnLive(takeOver);
      if (options.takeOverTick) {
        hosts.replay->TakeOverAt(*options.takeOverTick * host::kCyclesPerTick);
      }
      if (viewer) viewer->OnTakeOver([&hosts] { hosts.replay->TakeOver(); });
      if (!options.recordFile.empty()) {
        hosts.recording = std::make_unique<host::record::RecordingHost>(*hosts.replay, sums);
      }
    }
    // The video films what the PC does, outside the replay, which keeps the part before a
    // take-over from the back-end.
    platform::Machine machine(video.Around(hosts.Outer()), {files.Directory(), seed});
    shell::Program program(machine);
    hosts.program = &program;
    program.records = hosts.replayed ? StartingTable(hosts.replayed->header) : records;
    if (recordStore) {
      program.recordEntered = [&](const shell::RecordEntry& entry) {
        auto* window = dynamic_cast<host::sdl::SdlHost*>(hosts.backEnd.get());
        if (window == nullptr) {
          recordStore->Save(entry);
          return;
        }
        // In the window the player is told at once, and plays on: the record stays in the
        // run's own table, and the run ends with the output's status.
        try {
          recordStore->Save(entry);
        } catch (const host::files::OutputError& error) {
          Report(error);
          status = ExitStatus::kOutput;
          window->ShowError(std::string("estirpe: ") + error.what());
          errors.Forget();
        }
      };
    }
    ProgramInspector inspector(program);
    auto* headless = dynamic_cast<host::headless::HeadlessHost*>(hosts.backEnd.get());
    if (headless != nullptr) headless->SetInspector(&inspector);
    if (auto* sdl = dynamic_cast<host::sdl::SdlHost*>(hosts.backEnd.get())) {
      sdl->SetPadMapping(PadMappingFor(program));
    }

    const auto ended = [&](host::record::Ending ending) {
      if (hosts.recording) hosts.recording->End(machine.Now(), ending);
    };
    const auto tick = [&] { return machine.TickCount(); };
    try {
      try {
        shell::Run(program);
        ended(host::record::Ending::kQuit);
        hosts.backEnd->PlayOut();
        if (hosts.replay && !hosts.replay->Live()) {
          const std::string line = hosts.replay->Conclude(machine.Now(), true);
          if (viewer) {
            again = StayAtTheEnd(*viewer, machine.Now(), tick(), line, endLine);
          } else {
            std::cout << line << '\n';
          }
        } else if (headless != nullptr) {
          std::cout << "quit at tick " << tick() << '\n';
        }
      } catch (const host::headless::ScriptFinished&) {
        ended(host::record::Ending::kScriptDone);
        std::cout << "script done at tick " << tick() << '\n';
      } catch (const host::WindowClosed&) {
        ended(host::record::Ending::kClosed);
        if (hosts.replay && !hosts.replay->Live()) {
          std::cout << endLine.value_or(hosts.replay->ConcludeClosed(machine.Now())) << '\n';
        }
      } catch (const host::Interrupted& stop) {
        ended(host::record::Ending::kInterrupted);
        std::cerr << "estirpe: interrupted by " << host::process::SignalName(stop.signal)
                  << " at tick " << tick() << '\n';
      } catch (const host::record::SeekBack& seek) {
        viewer->StartOver(seek.target);
        again = true;
      } catch (const host::record::ReplayEnded&) {
        const std::string line = hosts.replay->Conclude(machine.Now(), false);
        if (viewer) {
          again = StayAtTheEnd(*viewer, machine.Now(), tick(), line, endLine);
        } else {
          std::cout << line << '\n';
        }
      }
    } catch (const host::record::ReplayDiffers& error) {
      std::cerr << "estirpe: " << host::files::Printable(options.replayFile) << ": " << error.what()
                << '\n';
      status = ExitStatus::kReplayDiffers;
    } catch (const platform::PlatformError& error) {
      Report(error);
      status = ExitStatus::kDataFile;
    } catch (const host::files::OutputError& error) {
      Report(error);
      status = ExitStatus::kOutput;
    } catch (const host::DisplayLost& error) {
      // The run did not end by itself: a recording says so.
      ended(host::record::Ending::kInterrupted);
      Report(error);
      status = ExitStatus::kOther;
    }
    steps = machine.Step();
  }
  if (hosts.replayed && !options.recordFile.empty() && !takenOverAt) {
    std::cerr << "estirpe: note: the replay was not taken over: "
              << host::files::Printable(options.recordFile) << " was not written\n";
  }
  // The sound of the run so far is kept however it ended.
  try {
    WriteRecordings(outputs, recorder, steps);
    if (hosts.recordFile) hosts.recordFile->Finish();
    video.Finish(steps * host::kCyclesPerStep);
  } catch (const host::files::OutputError& error) {
    Report(error);
    if (status == ExitStatus::kSuccess) status = ExitStatus::kOutput;
  }
  return status;
}

}  // namespace

}  // namespace estirpe::app

int EstirpeMain(int argc, char** argv) {
  using estirpe::app::ExitStatus;
  // Messages go to the console of whoever started the program, names arrive as UTF-8.
  const estirpe::host::process::ParentConsole console;
  estirpe::app::ErrorCapture errors(std::cerr);
  estirpe::host::process::Arguments arguments(argc, argv);
  // A signal that asks the program to stop ends the run at its next wait; the outputs are
  // finished, and then the signal ends the process as it would have.
  const estirpe::host::process::StopSignals stopSignals;
  int exitStatus = 0;
  // With no console to say it in, an error is shown in a box, and the status is the same.
  const auto shown = [&](int code) {
    if (code != 0 && !console.ErrorsReachSomeone() && !errors.Text().empty()) {
      estirpe::host::process::ShowErrorBox("Estirpe", errors.Text());
    }
    return code;
  };
  const auto options =
      estirpe::app::ParseOptions(arguments.Count(), arguments.Values(), exitStatus);
  if (!options) return shown(exitStatus);
  ExitStatus status = ExitStatus::kOther;
  try {
    estirpe::app::Options run = *options;
    run.recordTableFile = estirpe::app::RecordFileOfTheRun(run);
    status = estirpe::app::Main(run, errors);
  } catch (const estirpe::app::UsageError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kUsage;
  } catch (const estirpe::app::InputError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kBadInput;
  } catch (const estirpe::host::headless::ScriptError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kBadInput;
  } catch (const estirpe::host::record::RecordingError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kBadInput;
  } catch (const estirpe::host::files::OutputError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kOutput;
  } catch (const estirpe::shell::RecordFileError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kBadInput;
  } catch (const estirpe::platform::PlatformError& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kDataFile;
  } catch (const std::exception& error) {
    estirpe::app::Report(error);
    status = ExitStatus::kOther;
  }
  if (const int signal = estirpe::host::process::CaughtSignal(); signal != 0) {
    estirpe::host::process::EndBy(signal);
  }
  return shown(Code(status));
}
