#pragma once
// The program's exit statuses: one for each kind of failure, so that a caller can tell them
// apart. The README and --help list them; keep the three together.

namespace estirpe::app {

enum class ExitStatus : int {
  // The program ran to its end: it quit, the script ran out, or the window was closed.
  kSuccess = 0,
  // A data file could not be loaded; the report names it with the runtime's error number.
  kDataFile = 1,
  // The command line was wrong: an unknown option, a bad value, options that do not go together.
  kUsage = 2,
  // An input file the user gave (a script, a recording to replay, a record file) cannot be read
  // or is damaged.
  kBadInput = 3,
  // An output file (a shot, text, state, sound log, WAV, recording, record file) cannot be
  // opened, written or closed.
  kOutput = 4,
  // A replay did not follow its recording.
  kReplayDiffers = 5,
  // Anything else: the window cannot open (no display), its display was lost, the system
  // refused memory, an internal fault.
  kOther = 6,
};

constexpr int Code(ExitStatus status) {
  return static_cast<int>(status);
}

// The table as --help shows it.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 done; 1 a data file could not be loaded; 2 a command-line error;\n"
    "3 an input file (script, recording, record file) cannot be read or is damaged; 4 an output\n"
    "file cannot be written; 5 a replay differs from its recording; 6 anything else (no window,\n"
    "no display or the display lost, an internal fault). Stopped by SIGINT, SIGTERM or SIGHUP,\n"
    "the program finishes its files and ends by that signal (a shell sees 128 + its number).";

}  // namespace estirpe::app
