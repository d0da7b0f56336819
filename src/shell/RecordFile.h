#pragma once
// The record table as text, for a player who keeps it between runs. The first line is
// "estirpe records 1"; then the six places, best first, one a line: the score, one blank and
// the name in UTF-8 (which may be empty, or hold blanks).

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/Program.h"

namespace estirpe::shell {

// A record file that is not one the program could have written. The message starts with the
// file's name and the line: "records.txt:3: ...".
class RecordFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a whole record file; `name` is the file's name for the error message. A table is
// accepted only as the program keeps it: six places with scores from the highest down and names
// of at most 8 characters that the name entry takes (every character of the PC's code page but
// its control codes). A line longer than kMaxRecordLine bytes is refused as soon as it passes
// that, so a file that is no record file is never read far.
RecordTable ParseRecordFile(std::istream& text, const std::string& name);

// The longest line a record file may have; a place's line takes at most 31 (a score of six
// characters, the blank and eight characters of up to three bytes in UTF-8).
inline constexpr std::size_t kMaxRecordLine = 64;
// The most a record file may hold: far more than a table takes (about 250 bytes).
inline constexpr std::size_t kMaxRecordFile = 4096;

std::string FormatRecordFile(const RecordTable& records);

// The whole text of a record file, as ParseRecordFile reads it; a text longer than
// kMaxRecordFile is refused too.
RecordTable ParseRecordText(std::string_view text, const std::string& name);

// The text of a kept table with `entry` put into it by the rule of the game's own table: the
// table `stored` holds now, or the starting table when nothing is stored yet. Nothing when the
// entry takes no place in it. Throws RecordFileError when `stored` is no record file.
std::optional<std::string> EnterIntoRecordText(const std::optional<std::string>& stored,
                                               const RecordEntry& entry, const std::string& name);

}  // namespace estirpe::shell
