#pragma once
// The files a run writes besides the script's own: opened before the program starts, so that
// an unwritable one stops the run at once and not after the player has played.

#include <cstdint>
#include <optional>

#include "app/Options.h"
#include "host/audio/SoundRecorder.h"
#include "host/files/OutputFile.h"
#include "host/headless/Script.h"

namespace estirpe::app {

struct RunOutputs {
  std::optional<host::files::OutputFile> wav;
  std::optional<host::files::OutputFile> soundLog;

  bool Recording() const { return wav.has_value() || soundLog.has_value(); }
};

// Opens --wav and --sound-log and checks that every file the script writes can be written.
// Throws host::files::OutputError naming the first that cannot (with the script's line).
RunOutputs OpenOutputs(const Options& options, const host::headless::Script* script);

// Writes the sound of the run up to `endStep` into the files opened and puts them in place.
void WriteRecordings(RunOutputs& outputs, const host::audio::SoundRecorder& recorder,
                     std::int64_t endStep);

}  // namespace estirpe::app
