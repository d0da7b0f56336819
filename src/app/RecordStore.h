#pragma once
// The record file a player asks for with --records: read at start-up, written after each new
// entry of the table.

#include <filesystem>

#include "shell/Program.h"

namespace estirpe::app {

class RecordStore {
 public:
  explicit RecordStore(std::filesystem::path file) : file_(std::move(file)) {}

  // The table in the file, or the starting table when there is no file yet. Then makes sure
  // the file can be written, so that a game's record is not the first to find out. Throws
  // shell::RecordFileError when the file cannot be read or is damaged (and leaves it alone),
  // host::files::OutputError when it could not be written.
  shell::RecordTable Open() const;
  // Writes the table under a new name beside the file, then renames it over the file, so that
  // the file always holds a whole table. Throws host::files::OutputError.
  void Save(const shell::RecordTable& records) const;

 private:
  std::filesystem::path file_;
};

}  // namespace estirpe::app
