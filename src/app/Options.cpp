#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string_view>

#include "app/ExitStatus.h"
#include "app/VideoOutput.h"
#include "host/files/Names.h"
#include "host/files/Printable.h"

namespace estirpe::app {

namespace {

// What was given, quoted for a message: at most 40 characters of it, escaped as needed.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kExcerpt = 40;
  std::size_t shown = std::min(text.size(), kExcerpt);
  // Not in the middle of a UTF-8 character.
  while (shown > 0 && shown < text.size() &&
         (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) {
    --shown;
  }
  return "'" + host::files::Printable(text.substr(0, shown)) + "'" +
         (shown < text.size() ? "..." : "");
}

// A whole number from `low` to `high`, written in plain decimal digits.
CLI::Validator WholeNumber(std::uint64_t low, std::uint64_t high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  return {[low, high, range](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* last = text.data() + text.size();
            const auto [end, error] = std::from_chars(text.data(), last, value);
            const std::string quoted = Quoted(text);
            if (text.empty() || end != last || error == std::errc::invalid_argument) {
              return quoted + " is not a whole number from " + range;
            }
            if (error == std::errc::result_out_of_range || value < low || value > high) {
              return quoted + " is not from " + range;
            }
            return {};
          },
          "NUMBER " + range};
}

// A CLI11 message as one line: what it spreads over several joined with "; ", and what it
// quotes of the command line shown as a message may show it.
std::string OneLine(const std::string& message) {
  std::string line;
  for (const char c : message) {
    if (c == '\n') {
      if (!line.empty() && line.back() != ' ') line += "; ";
    } else {
      line += c;
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
  return host::files::Printable(line);
}

// A file's name, which cannot be empty: an empty one would stand for no file at all.
CLI::Validator FileName() {
  return {
      [](std::string& text) -> std::string { return text.empty() ? "the file name is empty" : ""; },
      ""};
}

// An existing folder, its name taken as UTF-8 (CLI11's own check takes it in the ANSI code page
// on Windows). The messages are CLI11's.
CLI::Validator ExistingFolder() {
  return {[](std::string& text) -> std::string {
            std::error_code error;
            const std::filesystem::file_status status =
                std::filesystem::status(host::files::PathOf(text), error);
            if (!std::filesystem::exists(status)) return "Directory does not exist: " + text;
            if (!std::filesystem::is_directory(status)) {
              return "Directory is actually a file: " + text;
            }
            return {};
          },
          ""};
}

// A place in a run: a tick or a time, stored as the tick.
CLI::Validator ClipPlace(std::optional<std::int64_t>& tick) {
  return {[&tick](std::string& text) -> std::string {
            tick = ParseClipTick(text);
            if (!tick) {
              return Quoted(text) +
                     " is neither a tick (a whole number) nor a time (m:ss, h:mm:ss, "
                     "m:ss.s)";
            }
            return {};
          },
          ""};
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, int& exitStatus) {
  Options options;
  CLI::App cli{
      "Estirpe: keep the colony of the cave alive. Club the women who wander by and carry them "
      "to the cave, club the beasts for food, and watch the children grow up and leave.\n"
      "Keys: Q up, A down, O left, P right, space the club, F1 pause, Esc quits; in the menu 1 "
      "plays, 2 redefines the keys, 3 shows the instructions, 4 the records, 5 or Esc quits.\n"
      "Watching a replay: space or P pauses and goes on, . steps one tick while paused and , one "
      "tick back, 1 to 5 play at x1, x2, x4, x8 or as fast as it goes (+ and - step through "
      "them and down to x1/2 and x1/4), Left and Right go 5 s back and forth, Down and Up (Page "
      "Down, Page Up) 1 min, Home and End to the start and the end, G then a tick or a time "
      "(m:ss) and Enter go there, I shows the keys the replay holds, T takes the game over from "
      "there. The tick shown is the one a script's wait and --take-over name.",
      "estirpe"};
  cli.set_version_flag("--version", std::string("estirpe ") + ESTIRPE_VERSION);
  cli.add_option("--data", options.dataDirectory,
                 "Directory holding T1.CMP, T2.CMP, T3.CMP and TECLAINT.BIN (default: the "
                 "current folder if it holds all four, else the installed or built data)")
      ->check(ExistingFolder())
      ->type_name("DIR");
  auto* fullscreen = cli.add_flag("--fullscreen", options.fullscreen,
                                  "Start in desktop fullscreen (Alt+Enter toggles it)");
  auto* scale =
      cli.add_option("--scale", options.scale, "Start with the window this many times 320x240")
          ->check(WholeNumber(1, 16));
  auto* mute = cli.add_flag("--mute", options.mute, "Play without sound");
  auto* renderer =
      cli.add_option("--renderer", options.renderer,
                     "Draw the picture on the GPU, or in software on the processor; auto (the "
                     "default) uses the GPU only where it is a real one")
          ->check(CLI::IsMember({"auto", "gpu", "software"}));
  auto* keepRunning =
      cli.add_flag("--keep-running", options.keepRunning,
                   "Keep the game running while its window has no focus or is minimised "
                   "(by default it stands still until the window has the focus again)");
  cli.add_option("--seed", options.seed,
                 "Seed of the random numbers, 0 to 2^64 - 1 (default: the clock; fixed in "
                 "headless runs)")
      ->check(WholeNumber(0, std::numeric_limits<std::uint64_t>::max()));
  auto* wav = cli.add_option("--wav", options.wavFile, "Record the speaker into this WAV file");
  auto* records =
      cli.add_option("--records", options.recordTableFile,
                     "Keep the record table in this file: read at start, written after each new "
                     "record (default, for a game in the window: records.txt in "
                     "%APPDATA%\\Estirpe on Windows, in $XDG_DATA_HOME/estirpe or else "
                     "~/.local/share/estirpe elsewhere, or beside the program when a file "
                     "portable.txt or records.txt is there)")
          ->type_name("FILE");
  auto* noRecords =
      cli.add_flag("--no-records", options.noRecords,
                   "Keep the record table only as long as the program runs, in no file");
  noRecords->excludes(records);
  auto* headless = cli.add_flag("--headless", options.headless,
                                "Run without window or sound, driven by a script");
  auto* script = cli.add_option("--script", options.scriptFile,
                                "The script of a headless run: wait N, down KEY, up KEY, "
                                "type TEXT, shot FILE, text FILE, state FILE");
  auto* soundLog = cli.add_option("--sound-log", options.soundLogFile,
                                  "In a headless run, write each speaker entry as it starts: "
                                  "step, Hz, sounding and silent steps");
  auto* record = cli.add_option("--record", options.recordFile,
                                "Record the run into this file: its input with the moments it "
                                "came in, and checksums of the state (with --replay, the game "
                                "taken over, from its start)");
  auto* replay = cli.add_option("--replay", options.replayFile,
                                "Play a recording back and check that the run matches it (in the "
                                "window at real speed, or with --headless as fast as it goes, "
                                "where a --script may look with shot, text and state)");
  auto* takeOver =
      cli.add_option("--take-over", options.takeOverTick,
                     "In a headless replay, hand the game to the --script at this tick: its keys "
                     "play on from there, and --record writes the whole game")
          ->type_name("TICK")
          ->check(WholeNumber(0, kMostTakeOverTick));
  auto* video = cli.add_option("--video", options.videoFile,
                               "In a headless run, write what it shows and plays as a video: "
                               "FILE.mp4 (H.264 and AAC) or FILE.webm (VP9 and Opus)");
  auto* videoScale =
      cli.add_option("--video-scale", options.videoScale,
                     "Each pixel of the video's picture N wide and 1.2 N tall, rounded (default: "
                     "3, the smallest that makes at least 960x720)")
          ->type_name("N")
          ->check(WholeNumber(1, 10));
  std::string videoRate = "18.2";
  auto* videoFps = cli.add_option("--video-fps", videoRate,
                                  "Frames a second of the video: 18.2, one for each tick of the "
                                  "game, or 60, each picture repeated as a 60 Hz display shows it")
                       ->check(CLI::IsMember({"18.2", "60"}))
                       ->type_name("RATE");
  std::optional<std::int64_t> fromTick;
  std::optional<std::int64_t> toTick;
  auto* from = cli.add_option("--from", "The video starts at this tick or time (m:ss, h:mm:ss)")
                   ->check(ClipPlace(fromTick))
                   ->type_name("TICK|TIME");
  auto* to = cli.add_option("--to", "The video ends at this tick or time (default: the run's end)")
                 ->check(ClipPlace(toTick))
                 ->type_name("TICK|TIME");
  video->needs(headless);
  for (auto* videoOnly : {videoScale, videoFps, from, to}) videoOnly->needs(video);
  takeOver->needs(replay);
  takeOver->needs(script);
  // A replay plays a game already played: its record is in the file already.
  replay->excludes(records);
  replay->excludes(cli.get_option("--seed"));
  for (auto* file : {wav, records, script, soundLog, record, replay, video}) {
    file->check(FileName())->type_name("FILE");
  }
  script->needs(headless);
  soundLog->needs(headless);
  for (auto* playOnly : {fullscreen, scale, mute, keepRunning, renderer})
    playOnly->excludes(headless);
  cli.footer(kExitStatusHelp);
  try {
    cli.parse(argc, argv);
    if (options.headless && options.scriptFile.empty() && options.replayFile.empty()) {
      throw CLI::ValidationError("--headless", "needs --script or --replay");
    }
    options.videoAtDisplayRate = videoRate == "60";
    options.fromTick = fromTick;
    options.toTick = toTick;
  } catch (const CLI::ParseError& error) {
    // Help and the version are printed and end well; every error has the one usage status and
    // is one line, as every other failure is.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      cli.exit(error);
      exitStatus = Code(ExitStatus::kSuccess);
    } else {
      std::cerr << "estirpe: " << OneLine(error.what()) << '\n';
      exitStatus = Code(ExitStatus::kUsage);
    }
    return std::nullopt;
  }
  return options;
}

}  // namespace estirpe::app
