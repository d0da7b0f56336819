// Estirpe in a web page: the same program on the same emulated PC, shown, sounded and fed by
// the page. With `?script=...` in the page's address it runs that script on the virtual clock
// instead, as `--headless --script` does, and hands the page what it wrote.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/PageControls.h"
#include "app/ProgramInspector.h"
#include "app/WebRecordStore.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/Script.h"
#include "host/web/JsonText.h"
#include "host/web/Page.h"
#include "host/web/ScriptHost.h"
#include "host/web/WebHost.h"
#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "shell/Program.h"

namespace estirpe::app {

namespace {

namespace page = host::web::page;
using host::web::JsonString;

// The data files are built into the page, here.
constexpr const char* kDataDirectory = "/data";
// Where a script's text and state files go.
constexpr const char* kScriptDirectory = "/script";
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
  try {
    host::web::WebHost host;
    platform::Machine machine(host, {kDataDirectory, SeedFromPage().value_or(ClockSeed())});
    shell::Program program(machine);
    ProgramInspector inspector(program);
    host.SetInspector(&inspector);
    const PageControls controls(program);
    host.SetProgramView(&controls);
    // Kept between visits; a scripted run starts from the starting table and keeps nothing.
    WebRecordStore records;
    program.records = records.Open();
    program.recordEntered = [&](const shell::RecordEntry& entry) { records.Save(entry); };
    try {
      shell::Run(program);
      host.PlayOut();
    } catch (const platform::PlatformError& error) {
      page::Report(std::string("estirpe: ") + error.what());
      status = 1;
    }
  } catch (const std::exception& error) {
    page::Report(std::string("estirpe: ") + error.what());
    status = 2;
  }
  page::ShowEnd();
  return status;
}

}  // namespace

}  // namespace estirpe::app

int main() {
  const std::optional<std::string> script = estirpe::host::web::page::Query("script");
  return script ? estirpe::app::RunScript(*script) : estirpe::app::Play();
}
