#pragma once
// The record file a player asks for with --records: read at start-up, written after each new
// entry of the table.

#include <filesystem>
#include <stdexcept>

#include "shell/Program.h"

namespace estirpe::app {

// The record file cannot be written; the message names it. Whatever was in it stays.
class RecordWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RecordStore {
 public:
  explicit RecordStore(std::filesystem::path file) : file_(std::move(file)) {}

  // The table in the file, or the starting table when there is no file yet. Then makes sure
  // the file can be written, so that a game's record is not the first to find out. Throws
  // shell::RecordFileError when the file cannot be read or is damaged (and leaves it alone),
  // RecordWriteError when it could not be written.
  shell::RecordTable Open() const;
  // Writes the table under a new name beside the file, then renames it over the file, so that
  // the file always holds a whole table. Throws RecordWriteError.
  void Save(const shell::RecordTable& records) const;

 private:
  std::filesystem::path NewName() const;

  std::filesystem::path file_;
};

}  // namespace estirpe::app
