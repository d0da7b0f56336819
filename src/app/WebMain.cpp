// Estirpe in a web page: the same program on the same emulated PC, shown, sounded and fed by
// the page, and recorded as the desktop records a run. With `?script=...` in the page's address
// it runs that script on the virtual clock instead, as `--headless --script` does, and hands
// the page what it wrote; given a recording, it replays it as `--replay` does.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/PageControls.h"
#include "app/ProgramInspector.h"
#include "app/Recordings.h"
#include "app/WebRecordStore.h"
#include "host/files/Printable.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/Script.h"
#include "host/record/RecordingHost.h"
#include "host/record/ReplayHost.h"
#include "host/record/ViewerHost.h"
#include "host/web/JsonText.h"
#include "host/web/Page.h"
#include "host/web/ScriptHost.h"
#include "host/web/WebHost.h"
#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "shell/Program.h"
#include "shell/StateChecksum.h"

namespace estirpe::app {

namespace {

namespace page = host::web::page;
using host::web::JsonString;

// The data files are built into the page, here.
constexpr const char* kDataDirectory = "/data";
// Where a script's text and state files go.
constexpr const char* kScriptDirectory = "/script";
// Where a recording to replay is put, to be read as a file is read natively: under a name of
// the page's own, never under the player's, which could name any file of the page's.
constexpr const char* kReplayDirectory = "/replay";
constexpr const char* kReplayFile = "/replay/replayed.rec";
constexpr std::uint64_t kScriptSeed = 1;

std::optional<std::uint64_t> SeedFromPage() {
  const std::optional<std::string> text = page::Query("seed");
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t seed = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    seed = seed * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return seed;
}

// {"files": {NAME: CONTENT, ...}, "last": LINE}: what the script's text and state commands
// wrote, and the line a native run prints last.
std::string ScriptResult(const std::vector<host::headless::ScriptAction>& outputs,
                         const std::string& last) {
  using Kind = host::headless::ScriptAction::Kind;
  std::map<std::string, std::string> files;
  for (const auto& action : outputs) {
    if (action.kind != Kind::kScreenText && action.kind != Kind::kState) continue;
    std::ifstream file(action.argument, std::ios::binary);
    if (file) files[action.argument].assign(std::istreambuf_iterator<char>(file), {});
  }
  std::string json = "{\"files\": {";
  const char* separator = "";
  for (const auto& [name, content] : files) {
    json += separator + JsonString(name) + ": " + JsonString(content);
    separator = ", ";
  }
  return json + "}, \"last\": " + JsonString(last) + "}";
}

int RunScript(const std::string& text) {
  page::NoRecording();
  std::filesystem::create_directories(kScriptDirectory);
  std::filesystem::current_path(kScriptDirectory);
  std::vector<host::headless::ScriptAction> outputs;
  std::string last;
  int status = 0;
  try {
    std::istringstream input(text);
    host::headless::Script script = host::headless::ParseScript(input, "script");
    outputs = script.Commands();
    host::headless::HeadlessHost headless(std::move(script));
    host::web::ScriptHost host(headless);
    platform::Machine machine(host, {kDataDirectory, SeedFromPage().value_or(kScriptSeed)});
    shell::Program program(machine);
    ProgramInspector inspector(program);
    headless.SetInspector(&inspector);
    const auto tick = [&] { return std::to_string(machine.TickCount()); };
    try {
      shell::Run(program);
      last = "quit at tick " + tick();
    } catch (const host::headless::ScriptFinished&) {
      last = "script done at tick " + tick();
    } catch (const platform::PlatformError& error) {
      last = std::string("estirpe: ") + error.what();
      status = 1;
    }
  } catch (const std::exception& error) {
    last = std::string("estirpe: ") + error.what();
    status = 2;
  }
  page::PublishResult(ScriptResult(outputs, last));
  return status;
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

int Play() {
  int status = 0;
  // The session's recording, kept in memory for the page to ask for.
  std::ostringstream recorded;
  try {
    // Kept between visits; a scripted run starts from the starting table and keeps nothing.
    WebRecordStore records;
    const shell::RecordTable table = records.Open();
    const std::uint64_t seed = SeedFromPage().value_or(ClockSeed());
    host::record::RecordingWriter writer(recorded, "the recording");
    writer.WriteHeader(RecordingHeader(platform::DataFiles(kDataDirectory), seed, table));
    host::web::WebHost web;
    const shell::Program* running = nullptr;
    host::record::RecordingHost host(web, writer, RecordingSums(running));
    platform::Machine machine(host, {kDataDirectory, seed});
    shell::Program program(machine);
    running = &program;
    ProgramInspector inspector(program);
    web.SetInspector(&inspector);
    const PageControls controls(program);
    web.SetProgramView(&controls);
    web.SetRecording([&] { return recorded.str(); });
    program.records = table;
    program.recordEntered = [&](const shell::RecordEntry& entry) { records.Save(entry); };
    try {
      shell::Run(program);
      host.End(machine.Now(), host::record::Ending::kQuit);
      web.PlayOut();
    } catch (const platform::PlatformError& error) {
      page::Report(std::string("estirpe: ") + error.what());
      status = 1;
    }
  } catch (const std::exception& error) {
    page::Report(std::string("estirpe: ") + error.what());
    status = 2;
  }
  page::AnswerRecording(recorded.str(), true);
  page::ShowEnd();
  return status;
}

// {"matches": true|false, "tick": T, "line": LINE}: LINE as a native replay prints it last.
std::string ReplayResult(bool matches, std::int64_t tick, const std::string& line) {
  return std::string("{\"matches\": ") + (matches ? "true" : "false") +
         ", \"tick\": " + std::to_string(tick) + ", \"line\": " + JsonString(line) + "}";
}

// Replays the recording `text` (its bytes, as a file holds them), which the player calls `name`,
// with the checks a native replay makes: one made with other data files, or damaged, is refused
// before anything runs. It is watched as in the window: the viewer's keys move about it, a seek
// back runs it again from its start, it stays at its end, and a take-over hands the game to the
// player, whose session then records the whole.
int Replay(const std::string& name, const std::string& text) {
  bool matches = false;
  std::int64_t tick = 0;
  std::string line;
  int status = 0;
  // The game taken over, recorded from its start.
  std::ostringstream carried;
  std::optional<host::record::RecordingWriter> writer;
  // As long as the player likes: messages show the start of it.
  const std::string shown = host::files::PrintableExcerpt(name);
  try {
    std::filesystem::create_directories(kReplayDirectory);
    std::filesystem::current_path(kReplayDirectory);
    {
      std::ofstream file(kReplayFile, std::ios::binary | std::ios::trunc);
      file.write(text.data(), static_cast<std::streamsize>(text.size()));
      if (!file.flush()) throw std::runtime_error("the page cannot keep the recording to replay");
    }
    const host::record::Recording recording =
        ReadReplay(kReplayFile, shown, platform::DataFiles(kDataDirectory));
    if (const auto note = VersionNote(shown, recording.header))
      page::Notice("estirpe: note: " + *note);
    const host::record::Header header =
        RecordingHeader(platform::DataFiles(kDataDirectory), recording.header.seed,
                        StartingTable(recording.header));
    host::web::WebHost web;
    host::record::ViewerHost viewer(web, recording.length);
    viewer.GoesOnAtTheEnd(!recording.end || recording.end->ending != host::record::Ending::kQuit);
    // What is shared or downloaded during a replay is the recording replayed.
    web.SetRecording([&] { return text; });
    bool live = false;
    for (bool again = true; again;) {
      again = false;
      const shell::Program* running = nullptr;
      host::record::ReplayHost replay(viewer, recording, ReplaySum(running), ReplayNotes(running));
      host::record::RecordingHost recorder(replay, RecordingSums(running));
      platform::Machine machine(recorder, {kDataDirectory, recording.header.seed});
      shell::Program program(machine);
      running = &program;
      ProgramInspector inspector(program);
      web.SetInspector(&inspector);
      // The touch controls come with the take-over: until then the keys are the viewer's.
      const PageControls controls(program);
      web.SetProgramView(nullptr);
      viewer.OnTakeOver([&replay] { replay.TakeOver(); });
      replay.OnLive([&](host::Cycles at) {
        live = true;
        writer.emplace(carried, "the recording");
        CarryOn(recording, replay, header, *writer, recorder, at);
        web.SetRecording([&] { return carried.str(); });
        web.SetProgramView(&controls);
        page::Notice("Partida tomada en el tic " + std::to_string(at / host::kCyclesPerTick) +
                     ": ahora juegas tú.");
      });
      program.records = StartingTable(recording.header);
      // Told at every end it reaches, for whoever drives the page.
      const auto reached = [&](const std::string& end) {
        matches = true;
        tick = machine.TickCount();
        line = end;
        page::Notice("La repetición coincide con la partida grabada.");
        page::PublishReplayResult(ReplayResult(true, tick, line));
        viewer.StartOver(viewer.WaitAtEnd(machine.Now()));
        again = true;
      };
      try {
        try {
          shell::Run(program);
          if (live) {
            recorder.End(machine.Now(), host::record::Ending::kQuit);
            web.PlayOut();
          } else {
            reached(replay.Conclude(machine.Now(), true));
          }
        } catch (const host::record::ReplayEnded&) {
          reached(replay.Conclude(machine.Now(), false));
        } catch (const host::record::SeekBack& seek) {
          viewer.StartOver(seek.target);
          again = true;
        }
      } catch (const host::record::ReplayDiffers& error) {
        matches = false;
        line = "estirpe: " + shown + ": " + error.what();
        status = 1;
      } catch (const platform::PlatformError& error) {
        matches = false;
        line = std::string("estirpe: ") + error.what();
        status = 1;
      }
      tick = machine.TickCount();
    }
    if (live) line = "quit at tick " + std::to_string(tick);
  } catch (const std::exception& error) {
    matches = false;
    line = std::string("estirpe: ") + error.what();
    status = 2;
  }
  if (!matches) page::Report(line);
  page::AnswerRecording(writer ? carried.str() : text, true);
  if (!writer) page::PublishReplayResult(ReplayResult(matches, tick, line));
  page::ShowEnd();
  return status;
}

// A recording the page could not read (`reason`): nothing plays.
int RefuseReplay(const std::string& reason) {
  const std::string line = "estirpe: " + reason;
  page::Report(line);
  page::NoRecording();
  page::PublishReplayResult(ReplayResult(false, 0, line));
  page::ShowEnd();
  return 2;
}

// What the page's address asks for that cannot go with a replay, as the desktop refuses
// `--replay` with `--seed`, or nothing. A script is a run of its own, and a replay plays with
// the seed it was recorded with.
std::optional<std::string> NotWithReplay() {
  if (page::Query("script")) {
    return "La dirección pide a la vez ?script= y #replay=, y una excluye a la otra: el guion es "
           "una partida aparte. Quita uno de los dos de la dirección.";
  }
  if (page::Query("seed")) {
    return "La dirección pide a la vez ?seed= y #replay=, y una excluye a la otra: la repetición "
           "juega con la semilla de su grabación. Quita ?seed= de la dirección.";
  }
  return std::nullopt;
}

// An address that asks for two runs at once: neither runs, and the page says why.
int RefusePair(const std::string& line) {
  page::Report(line);
  page::NoRecording();
  page::PublishResult(ScriptResult({}, line));
  page::PublishReplayResult(ReplayResult(false, 0, line));
  page::ShowEnd();
  return 2;
}

}  // namespace

}  // namespace estirpe::app

int main() {
  namespace page = estirpe::host::web::page;
  const std::optional<page::CarriedRecording> replay = page::RecordingToReplay();
  if (replay) {
    if (const std::optional<std::string> pair = estirpe::app::NotWithReplay()) {
      return estirpe::app::RefusePair(*pair);
    }
    if (replay->refusal) return estirpe::app::RefuseReplay(*replay->refusal);
    return estirpe::app::Replay(replay->name, replay->bytes);
  }
  if (const std::optional<std::string> script = page::Query("script")) {
    return estirpe::app::RunScript(*script);
  }
  return estirpe::app::Play();
}
