#include "host/record/CarryOn.h"

#include <optional>

namespace estirpe::host::record {

void CarryOn(const Recording& replayed, const ReplayHost& replay, const Header& header,
             RecordingWriter& writer, RecordingHost& recorder, Cycles at) {
  writer.WriteHeader(header);
  RecordReader reader(replayed);
  for (std::size_t i = 0; i < replay.RecordsReplayed(); ++i) {
    const std::optional<Record> record = reader.Next();
    if (!record) break;
    writer.WriteRecord(*record);
  }
  writer.WriteTakeOver(at);
  recorder.Begin(writer, at);
}

}  // namespace estirpe::host::record
