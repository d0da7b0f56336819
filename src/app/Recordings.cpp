#include "app/Recordings.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "host/files/Printable.h"
#include "platform/Checksum.h"

namespace estirpe::app {

namespace {

constexpr std::array<std::string_view, 4> kDataFiles = {"T1.CMP", "T2.CMP", "T3.CMP",
                                                        "TECLAINT.BIN"};

std::uint64_t SumOf(const platform::DataFiles& files, std::string_view name) {
  platform::Checksum sum;
  sum.Add(files.ReadBytes(name));
  return sum.Value();
}

}  // namespace

host::record::Header RecordingHeader(const platform::DataFiles& files, std::uint64_t seed) {
  host::record::Header header;
  header.programVersion = ESTIRPE_VERSION;
  for (const std::string_view name : kDataFiles) {
    header.dataFiles.push_back({std::string(name), SumOf(files, name)});
  }
  header.seed = seed;
  return header;
}

host::record::Recording ReadReplay(const std::filesystem::path& file,
                                   const platform::DataFiles& files) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw host::record::RecordingError("cannot read the recording " +
                                       host::files::Printable(file.string()) + ": " +
                                       std::generic_category().message(errno));
  }
  host::record::Recording recording = host::record::ReadRecording(in, file.string());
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
    throw host::record::RecordingError(file.string() + " was made with other data files than " +
                                       files.Directory().string() + " holds: " + differ +
                                       " differ");
  }
  return recording;
}

}  // namespace estirpe::app
