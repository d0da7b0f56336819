#pragma once
// The record file a player asks for with --records: read at start-up, and each new entry of the
// table put into it. Several runs may share the file: each new entry goes into the table the
// file holds when it is written, so that no run loses another's records.

#include <filesystem>

#include "shell/Program.h"

namespace estirpe::app {

class RecordStore {
 public:
  explicit RecordStore(std::filesystem::path file) : file_(std::move(file)) {}

  // The table in the file, or the starting table when there is no file yet. Then makes sure
  // the file can be written, so that a game's record is not the first to find out. Throws
  // shell::RecordFileError when the file cannot be read, is not a regular file or is damaged
  // (and leaves it alone), host::files::OutputError when it could not be written.
  shell::RecordTable Open() const;
  // Puts `entry` into the table the file holds now, by the rule of the game's own table, and
  // writes that under a new name beside the file, renamed over it, so that the file always
  // holds a whole table. Other runs wait meanwhile. The run's own table is not touched: what
  // other runs wrote reaches it only at the next start. Throws host::files::OutputError, also
  // when the file has become damaged (it is then left as it is).
  void Save(const shell::RecordEntry& entry) const;

 private:
  std::filesystem::path file_;
};

}  // namespace estirpe::app
