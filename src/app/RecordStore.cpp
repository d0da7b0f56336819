#include "app/RecordStore.h"

#include <optional>
#include <string>
#include <system_error>

#include "host/files/FileLock.h"
#include "host/files/Names.h"
#include "host/files/OutputFile.h"
#include "host/files/Printable.h"
#include "shell/RecordFile.h"

namespace estirpe::app {

namespace {

using host::files::LockedFile;

// The text of an open record file, as much of it as a record file could hold and a byte more.
// Throws shell::RecordFileError.
std::string ReadText(const LockedFile& file, const std::string& name) {
  // Written by rename, so only a regular file can be the record file: a device or a pipe in
  // its place is refused before anything of it is read.
  if (file.IsDirectory()) throw shell::RecordFileError(name + ": cannot read it: it is a folder");
  if (!file.IsRegular()) {
    throw shell::RecordFileError(name + ": cannot read it: it is not a regular file");
  }
  try {
    return file.Read(shell::kMaxRecordFile + 1);
  } catch (const std::system_error& error) {
    throw shell::RecordFileError(name + ": cannot read it: " + error.code().message());
  }
}

}  // namespace

shell::RecordTable RecordStore::Open() const {
  const std::string name = host::files::Printable(host::files::Utf8Of(file_));
  shell::RecordTable records;
  const std::optional<LockedFile> file = [&] {
    try {
      return LockedFile::Open(file_, LockedFile::Lock::kNone);
    } catch (const std::system_error& error) {
      throw shell::RecordFileError(name + ": cannot read it: " + error.code().message());
    }
  }();
  if (file) records = shell::ParseRecordText(ReadText(*file, name), name);
  // Found out now rather than by the first record of a game.
  host::files::OutputFile::Check(file_);
  return records;
}

void RecordStore::Save(const shell::RecordEntry& entry) const {
  const std::string name = host::files::Printable(host::files::Utf8Of(file_));
  for (;;) {
    const std::optional<LockedFile> file = [&] {
      try {
        return LockedFile::Open(file_, LockedFile::Lock::kExclusive);
      } catch (const std::system_error& error) {
        throw host::files::OutputError(file_, error.code().value());
      }
    }();
    std::optional<std::string> text;  // the new table's, if the entry takes a place
    try {
      std::optional<std::string> stored;
      if (file) stored = ReadText(*file, name);
      text = shell::EnterIntoRecordText(stored, entry, name);
    } catch (const shell::RecordFileError& error) {
      // Another program wrote something else there: it is not this program's to replace.
      throw host::files::OutputError("cannot write " + name + ": it has changed into " +
                                     "what is no record file, and is left as it is (" +
                                     error.what() + ")");
    }
    if (file) {
      // Still locked: whoever writes next waits, then reads this table.
      if (text) host::files::WriteFile(file_, *text);
      return;
    }
    // There is no file: it is made whole, unless another run makes it first; then this entry
    // goes into that one.
    if (!text || host::files::WriteNewFile(file_, *text)) return;
  }
}

}  // namespace estirpe::app
