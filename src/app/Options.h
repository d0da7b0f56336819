#pragma once
// The command line.

#include <cstdint>
#include <optional>
#include <string>

namespace estirpe::app {

// The latest tick --take-over takes before it knows the recording: as far as a recording's
// moments go, and far from overflowing when counted in cycles. Past the recording's end it is
// refused once the recording is read.
inline constexpr std::uint64_t kMostTakeOverTick = std::uint64_t{1} << 40;

struct Options {
  std::string dataDirectory;  // empty: the current folder or the data next to the program
  bool fullscreen = false;
  int scale = 0;
  bool mute = false;
  bool keepRunning = false;
  std::string renderer = "auto";  // auto, gpu or software
  std::optional<std::uint64_t> seed;
  std::string wavFile;
  bool headless = false;
  std::string scriptFile;
  std::string soundLogFile;
  std::string recordFile;
  std::string replayFile;
  std::optional<std::int64_t> takeOverTick;  // a headless replay hands the game to its script there
  std::string recordTableFile;      // empty: the default place for a play session (RecordPlace.h)
  bool noRecords = false;           // the record table lasts as long as the run
  std::string videoFile;            // a headless run written as a video
  int videoScale = 0;               // 0: the smallest that makes at least 960x720
  bool videoAtDisplayRate = false;  // 60 frames a second, not one a tick
  std::optional<std::int64_t> fromTick;  // the video's clip
  std::optional<std::int64_t> toTick;
};

// Parses the arguments. Returns nullopt after printing help or the version (exit status 0 in
// `exitStatus`), or after a usage error printed on stderr (ExitStatus::kUsage).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitStatus);

}  // namespace estirpe::app
