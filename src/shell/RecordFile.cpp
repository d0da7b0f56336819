#include "shell/RecordFile.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string_view>

#include "host/files/Printable.h"
#include "platform/Cp437.h"
#include "shell/Routines.h"

namespace estirpe::shell {

namespace {

constexpr std::string_view kHeader = "estirpe records 1";
constexpr std::size_t kPlaces = 6;
constexpr std::size_t kNameLength = 8;  // what the name entry keeps
constexpr std::size_t kExcerpt = 40;    // the most of a file's text a message quotes
// Stands for a character that is not in the code page; names never hold it.
constexpr char kNotInCodePage = '\0';

class LineReader {
 public:
  LineReader(std::istream& text, const std::string& name) : text_(text), name_(name) {}

  // The next line without its line end (a Windows one too); false at the end of the file.
  bool Next(std::string& line) {
    line.clear();
    int c = text_.get();
    if (c == std::char_traits<char>::eof()) return false;
    ++number_;
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = text_.get()) {
      // One byte more for a Windows line end.
      if (line.size() > kMaxRecordLine) {
        Fail("the line is longer than " + std::to_string(kMaxRecordLine) + " bytes");
      }
      line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxRecordLine) {
      Fail("the line is longer than " + std::to_string(kMaxRecordLine) + " bytes");
    }
    return true;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    // An empty file fails on its first line.
    throw RecordFileError(name_ + ":" + std::to_string(std::max(number_, 1)) + ": " + what);
  }

 private:
  std::istream& text_;
  const std::string& name_;
  int number_ = 0;
};

// A piece of the file's text as a message shows it: short, and every byte that cannot be
// printed escaped.
std::string Excerpt(std::string_view text) {
  if (text.size() <= kExcerpt) return host::files::Printable(text);
  return host::files::Printable(text.substr(0, kExcerpt)) + "...";
}

std::int16_t ParseScore(std::string_view text, const LineReader& reader) {
  std::int16_t score = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, score);
  if (text.empty() || error != std::errc() || stop != end) {
    reader.Fail("bad score '" + Excerpt(text) + "'");
  }
  return score;
}

std::string ParseName(std::string_view utf8, const LineReader& reader) {
  std::string name = platform::Utf8ToCp437(utf8, kNotInCodePage);
  // The control codes (kNotInCodePage among them) are keys to the name entry, never letters.
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      reader.Fail("the name has a character that cannot be typed into it");
    }
  }
  if (name.size() > kNameLength) reader.Fail("the name is longer than 8 characters");
  return name;
}

}  // namespace

RecordTable ParseRecordFile(std::istream& text, const std::string& name) {
  LineReader reader(text, name);
  std::string line;
  if (!reader.Next(line) || line != kHeader) reader.Fail("not a record file");
  RecordTable records;
  for (std::size_t place = 1; place <= kPlaces; ++place) {
    if (!reader.Next(line))
      reader.Fail("the table ends after " + std::to_string(place - 1) + " of its 6 places");
    const std::size_t blank = line.find(' ');
    const std::string_view entry(line);
    records.recordScore.at(place) = ParseScore(entry.substr(0, blank), reader);
    records.recordName.at(place) =
        blank == std::string::npos ? std::string() : ParseName(entry.substr(blank + 1), reader);
    if (place > 1 && records.recordScore.at(place) > records.recordScore.at(place - 1)) {
      reader.Fail("a score higher than the one above it");
    }
  }
  if (reader.Next(line)) reader.Fail("more than 6 places");
  return records;
}

std::string FormatRecordFile(const RecordTable& records) {
  std::string text(kHeader);
  text += '\n';
  for (std::size_t place = 1; place <= kPlaces; ++place) {
    text += std::to_string(records.recordScore.at(place));
    text += ' ';
    text += platform::Cp437ToUtf8(records.recordName.at(place));
    text += '\n';
  }
  return text;
}

RecordTable ParseRecordText(std::string_view text, const std::string& name) {
  if (text.size() > kMaxRecordFile) {
    throw RecordFileError(name + ": longer than " + std::to_string(kMaxRecordFile) +
                          " bytes: not a record file");
  }
  std::istringstream in{std::string(text)};
  return ParseRecordFile(in, name);
}

std::optional<std::string> EnterIntoRecordText(const std::optional<std::string>& stored,
                                               const RecordEntry& entry, const std::string& name) {
  RecordTable table = stored ? ParseRecordText(*stored, name) : RecordTable{};
  std::int16_t score = entry.score;
  std::string carried = entry.name;
  if (!CarryIntoTable(table, score, carried)) return std::nullopt;
  return FormatRecordFile(table);
}

}  // namespace estirpe::shell
