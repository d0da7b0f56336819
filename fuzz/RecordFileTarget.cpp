#include <cstdlib>
#include <sstream>
#include <string>

#include "Targets.h"
#include "shell/RecordFile.h"

namespace estirpe::fuzz {

namespace {

void Expect(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int RecordFile(const std::uint8_t* data, std::size_t size) {
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  shell::RecordTable records;
  try {
    records = shell::ParseRecordFile(text, "fuzz");
  } catch (const shell::RecordFileError& error) {
    // The report names the file and the line.
    Expect(std::string(error.what()).rfind("fuzz:", 0) == 0);
    return 0;
  }
  // A table that was accepted is one the program keeps: sorted, short names, and written out
  // it reads back the same.
  for (std::size_t place = 1; place <= 6; ++place) {
    Expect(records.recordName.at(place).size() <= 8);
    // Only what the name entry takes: no control codes.
    for (const char c : records.recordName.at(place)) {
      Expect(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    if (place > 1) Expect(records.recordScore.at(place) <= records.recordScore.at(place - 1));
  }
  std::istringstream again(shell::FormatRecordFile(records));
  const shell::RecordTable back = shell::ParseRecordFile(again, "again");
  Expect(back.recordScore == records.recordScore && back.recordName == records.recordName);
  return 0;
}

}  // namespace estirpe::fuzz
