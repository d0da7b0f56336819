#include <cstdlib>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "Targets.h"
#include "host/record/Recording.h"

namespace estirpe::fuzz {

namespace {

void Expect(bool condition) {
  if (!condition) std::abort();
}

bool SameEvent(const host::Event& a, const host::Event& b) {
  if (a.index() != b.index()) return false;
  if (const auto* key = std::get_if<host::KeyEvent>(&a)) {
    const auto& other = std::get<host::KeyEvent>(b);
    return key->scanCode == other.scanCode && key->down == other.down;
  }
  return std::get<host::TextEvent>(a).utf8 == std::get<host::TextEvent>(b).utf8;
}

// Writes a recording back out as the writer would.
std::string Written(const host::record::Recording& recording,
                    const std::vector<host::record::Record>& records) {
  std::ostringstream out;
  host::record::RecordingWriter writer(out, "fuzz");
  writer.WriteHeader(recording.header);
  for (const auto& record : records) writer.WriteRecord(record);
  return out.str();
}

}  // namespace

int Recording(const std::uint8_t* data, std::size_t size) {
  using host::record::Record;
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  host::record::Recording recording;
  try {
    recording = host::record::ReadRecording(text, "fuzz");
  } catch (const host::record::RecordingError& error) {
    // The report names the recording.
    Expect(std::string(error.what()).find("fuzz") != std::string::npos);
    return 0;
  }
  Expect(!recording.header.dataFiles.empty());
  const std::vector<Record> records = recording.Records();
  host::Cycles at = 0;
  host::Cycles lastCheck = 0;  // the run's start, then the last checksum
  bool checked = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& record = records[i];
    Expect(record.at >= at && record.line > 0);
    // No span without a checksum is longer than the limit.
    Expect(record.at - lastCheck <= host::record::kMaxChecksumGap);
    at = record.at;
    if (record.kind == Record::Kind::kChecksum || record.kind == Record::Kind::kEnd) {
      lastCheck = record.at;
      checked = true;
    }
    if (record.kind == Record::Kind::kEnd) {
      Expect(i + 1 == records.size() && recording.Complete() && recording.end->at == record.at);
    }
    const auto* key = std::get_if<host::KeyEvent>(&record.event);
    if (record.kind == Record::Kind::kEvent && key != nullptr) {
      Expect(key->scanCode >= 1 && key->scanCode <= 127);
    }
  }
  // What was read, written again, reads the same.
  std::istringstream again(Written(recording, records));
  const host::record::Recording reread = host::record::ReadRecording(again, "fuzz");
  Expect(reread.header.seed == recording.header.seed &&
         reread.header.programVersion == recording.header.programVersion &&
         reread.header.dataFiles.size() == recording.header.dataFiles.size() &&
         reread.header.records.size() == recording.header.records.size() &&
         reread.Complete() == recording.Complete());
  const std::vector<Record> rereadRecords = reread.Records();
  Expect(checked && rereadRecords.size() == records.size());
  for (std::size_t i = 0; i < rereadRecords.size(); ++i) {
    const Record& a = records[i];
    const Record& b = rereadRecords[i];
    Expect(a.kind == b.kind && a.at == b.at && a.sum == b.sum && a.ending == b.ending &&
           SameEvent(a.event, b.event));
  }
  return 0;
}

}  // namespace estirpe::fuzz
