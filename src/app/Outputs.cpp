#include "app/Outputs.h"

#include <sstream>
#include <string>

#include "host/files/Names.h"
#include "host/files/Printable.h"

namespace estirpe::app {

using host::files::OutputError;
using host::files::OutputFile;

RunOutputs OpenOutputs(const Options& options, const host::headless::Script* script) {
  RunOutputs outputs;
  if (!options.wavFile.empty()) outputs.wav.emplace(host::files::PathOf(options.wavFile));
  if (!options.soundLogFile.empty()) {
    outputs.soundLog.emplace(host::files::PathOf(options.soundLogFile));
  }
  if (script == nullptr) return outputs;
  for (const std::string& file : script->OutputFiles()) {
    try {
      OutputFile::Check(host::files::PathOf(file));
    } catch (const OutputError& error) {
      int line = 0;
      for (const auto& command : script->Commands()) {
        if (command.argument == file) {
          line = command.line;
          break;
        }
      }
      throw OutputError(host::files::Printable(script->Name()) + ":" + std::to_string(line) + ": " +
                        error.what());
    }
  }
  return outputs;
}

void WriteRecordings(RunOutputs& outputs, const host::audio::SoundRecorder& recorder,
                     std::int64_t endStep) {
  if (outputs.wav) {
    recorder.WriteWav(*outputs.wav, endStep);
    outputs.wav->Finish();
  }
  if (outputs.soundLog) {
    std::ostringstream log;
    recorder.WriteSoundLog(log, endStep);
    outputs.soundLog->Write(log.str());
    outputs.soundLog->Finish();
  }
}

}  // namespace estirpe::app
