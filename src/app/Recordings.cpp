#include "app/Recordings.h"

#include <array>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/DataDirectory.h"
#include "host/files/Names.h"
#include "host/files/Printable.h"
#include "platform/Checksum.h"
#include "platform/Cp437.h"
#include "shell/StateChecksum.h"
#include "shell/StateReport.h"

namespace estirpe::app {

namespace {

std::uint64_t SumOf(const platform::DataFiles& files, std::string_view name) {
  platform::Checksum sum;
  sum.Add(files.ReadBytes(name));
  return sum.Value();
}

}  // namespace

host::record::Header RecordingHeader(const platform::DataFiles& files, std::uint64_t seed,
                                     const shell::RecordTable& records) {
  host::record::Header header;
  // A run that starts from a kept record table replays only from that table.
  if (records.recordScore != shell::RecordTable{}.recordScore ||
      records.recordName != shell::RecordTable{}.recordName) {
    for (std::size_t place = 1; place < records.recordScore.size(); ++place) {
      header.records.push_back(
          {records.recordScore[place], platform::Cp437ToUtf8(records.recordName[place])});
    }
  }
  header.programVersion = ESTIRPE_VERSION;
  for (const std::string_view name : kDataFiles) {
    header.dataFiles.push_back({std::string(name), SumOf(files, name)});
  }
  header.seed = seed;
  return header;
}

shell::RecordTable StartingTable(const host::record::Header& header) {
  shell::RecordTable table;
  for (std::size_t i = 0; i < header.records.size() && i + 1 < table.recordScore.size(); ++i) {
    table.recordScore[i + 1] = static_cast<std::int16_t>(header.records[i].score);
    table.recordName[i + 1] = platform::Utf8ToCp437(header.records[i].name);
  }
  return table;
}

host::record::Recording ReadReplay(const std::string& file, const platform::DataFiles& files) {
  return ReadReplay(file, file, files);
}

host::record::Recording ReadReplay(const std::string& file, const std::string& shown,
                                   const platform::DataFiles& files) {
  std::optional<host::inputs::Rereadable> source;
  try {
    source.emplace(
        host::inputs::Rereadable::Open(file, "the recording " + host::files::Printable(shown)));
  } catch (const host::inputs::ReadError& error) {
    throw host::record::RecordingError(error.what());
  }
  host::record::Recording recording = host::record::ReadRecording(std::move(*source), shown);
  const host::record::Header now = RecordingHeader(files, recording.header.seed);
  std::string differ;
  for (const host::record::DataFileSum& used : now.dataFiles) {
    bool same = false;
    for (const host::record::DataFileSum& recorded : recording.header.dataFiles) {
      same = same || (recorded.name == used.name && recorded.sum == used.sum);
    }
    if (!same) differ += (differ.empty() ? "" : ", ") + used.name;
  }
  if (recording.header.dataFiles.size() != now.dataFiles.size()) {
    differ += differ.empty() ? "the set of files" : ", and the set of files";
  }
  if (!differ.empty()) {
    throw host::record::RecordingError(shown + " was made with other data files than " +
                                       host::files::Utf8Of(files.Directory()) +
                                       " holds: " + differ + " differ");
  }
  return recording;
}

std::optional<std::string> VersionNote(const std::string& file,
                                       const host::record::Header& header) {
  if (header.programVersion == ESTIRPE_VERSION) return std::nullopt;
  std::string version = header.programVersion.substr(0, 40);
  return host::files::Printable(file) + " was recorded by version " +
         host::files::Printable(version) + " of the program, this is " + ESTIRPE_VERSION +
         "; the checksums decide";
}

host::record::RecordingHost::StateChecksum RecordingSums(const shell::Program* const& program) {
  return [&program]() -> host::record::RecordingHost::StateSums {
    shell::StateSums split = shell::SplitStateChecksum(*program);
    return {split.whole, std::move(split.parts)};
  };
}

host::record::ReplayHost::StateChecksum ReplaySum(const shell::Program* const& program) {
  return [&program] { return shell::StateChecksum(*program); };
}

host::record::ReplayHost::StateNotes ReplayNotes(const shell::Program* const& program) {
  return {[&program] { return shell::SplitStateChecksum(*program).parts; },
          [&program](std::string_view recorded, std::string_view now) {
            return shell::StateDifferences(*program, recorded, now);
          },
          [&program] { return shell::GameStanding(*program); }};
}

}  // namespace estirpe::app
