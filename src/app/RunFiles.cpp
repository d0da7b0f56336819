#include "app/RunFiles.h"

#include <optional>
#include <system_error>

#include "app/DataDirectory.h"
#include "host/files/DeviceNames.h"
#include "host/files/Names.h"
#include "host/files/Printable.h"
#include "host/files/SameFile.h"

namespace estirpe::app {

std::vector<RunFile> FilesOfTheRun(const Options& options,
                                   const std::filesystem::path& dataDirectory,
                                   const std::vector<ScriptOutput>& scriptOutputs) {
  std::vector<RunFile> files;
  // Every name the data files may be read under, whatever their letter case.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dataDirectory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (DataFileIndex(host::files::Utf8Of(entry->path().filename())) >= 0) {
      files.push_back(
          {"the data file " + host::files::Utf8Of(entry->path()), entry->path(), false, {}});
    }
  }
  const auto option = [&](const char* name, const std::string& value, bool written) {
    if (!value.empty()) {
      files.push_back({std::string(name) + " " + value, host::files::PathOf(value), written, {}});
    }
  };
  option("--script", options.scriptFile, false);
  option("--replay", options.replayFile, false);
  option("--records", options.recordTableFile, true);
  option("--record", options.recordFile, true);
  option("--wav", options.wavFile, true);
  option("--sound-log", options.soundLogFile, true);
  option("--video", options.videoFile, true);
  for (const ScriptOutput& output : scriptOutputs) {
    files.push_back({options.scriptFile + ":" + std::to_string(output.line) + ": " +
                         output.command + " " + output.file,
                     host::files::PathOf(output.file), true, output.command});
  }
  return files;
}

void CheckNoDevices(const std::vector<RunFile>& files) {
  for (const RunFile& file : files) {
    if (const auto device = host::files::PortDeviceOf(file.path)) {
      throw UsageError(host::files::Printable(file.name) + ": " + *device +
                       " names a device, not a file");
    }
  }
}

void CheckDistinct(const std::vector<RunFile>& files) {
  std::vector<std::optional<host::files::FileIdentity>> identities;
  identities.reserve(files.size());
  for (const RunFile& file : files)
    identities.push_back(host::files::IdentityOf(file.path, file.written));
  for (std::size_t second = 0; second < files.size(); ++second) {
    for (std::size_t first = 0; first < second; ++first) {
      const RunFile& a = files[first];
      const RunFile& b = files[second];
      if (!identities[first] || identities[first] != identities[second]) continue;
      if (!a.written && !b.written) continue;
      if (!a.kind.empty() && a.kind == b.kind) continue;
      throw UsageError(host::files::Printable(a.name) + " and " + host::files::Printable(b.name) +
                       " are the same file");
    }
  }
}

}  // namespace estirpe::app
