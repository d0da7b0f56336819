#include "app/RecordStore.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "host/files/OutputFile.h"
#include "shell/RecordFile.h"

namespace estirpe::app {

shell::RecordTable RecordStore::Open() const {
  const std::string name = file_.string();
  shell::RecordTable records;
  std::error_code error;
  if (std::filesystem::is_directory(file_, error)) {
    throw shell::RecordFileError(name + ": cannot read it: it is a folder");
  }
  std::ifstream text(file_, std::ios::binary);
  if (text) {
    records = shell::ParseRecordFile(text, name);
    if (text.bad()) throw shell::RecordFileError(name + ": cannot read it");
  } else if (errno != ENOENT) {
    throw shell::RecordFileError(name + ": cannot read it: " + std::strerror(errno));
  }
  // Found out now rather than by the first record of a game.
  host::files::OutputFile::Check(file_);
  return records;
}

void RecordStore::Save(const shell::RecordTable& records) const {
  // A new file renamed over the old one, so that the file always holds a whole table.
  host::files::WriteFile(file_, shell::FormatRecordFile(records));
}

}  // namespace estirpe::app
