#include "host/record/Recording.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "host/files/OutputFile.h"

namespace estirpe::host::record {

namespace {

constexpr std::string_view kMagic = "estirpe-recording";
// Typed text comes a character or a few at a time; even escaped byte by byte, the longest text
// a record holds stays well inside the longest line. A longer line is damage, not a record.
constexpr std::size_t kMaxText = 1024;
constexpr std::size_t kMaxDataFiles = 16;
constexpr std::size_t kMaxRecords = 6;
// A record's score is the table's 16-bit signed number.
constexpr std::int64_t kMinScore = -32768;
constexpr std::int64_t kMaxScore = 32767;
// Far beyond any run (about 1900 years of ticks), and safe from overflow when multiplied out.
constexpr std::uint64_t kMaxTick = std::uint64_t{1} << 40;
// Lines are counted in an int: a recording with more is refused before the count wraps.
constexpr int kMaxLines = std::numeric_limits<int>::max() - 1;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Hex(std::uint64_t value) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(value));
  return text.data();
}

// `ascii`: every byte outside printable ASCII escaped, for messages; otherwise UTF-8 stays.
std::string Quote(std::string_view text, bool ascii = false) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F || (ascii && byte > 0x7F)) {
      std::array<char, 5> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
      quoted += escaped.data();
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

// The words of a line, split at single blanks; a quoted text is one word, still quoted.
class Words {
 public:
  Words(std::string_view line, std::string where) : rest_(line), where_(std::move(where)) {}

  std::string_view Next(const char* what) {
    if (rest_.empty()) Fail(std::string("expected ") + what);
    std::size_t end = 0;
    if (rest_.front() == '"') {
      for (end = 1; end < rest_.size() && rest_[end] != '"'; ++end) {
        if (rest_[end] == '\\') ++end;
      }
      if (end >= rest_.size()) Fail("the text has no closing quote");
      ++end;
    } else {
      end = rest_.find(' ');
      if (end == std::string_view::npos) end = rest_.size();
    }
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    if (!rest_.empty()) {
      if (rest_.front() != ' ' || rest_.size() == 1) Fail("stray characters");
      rest_.remove_prefix(1);
    }
    if (word.empty()) Fail(std::string("expected ") + what);
    return word;
  }

  void End() {
    if (!rest_.empty()) Fail("more than the record holds");
  }
  bool AtEnd() const { return rest_.empty(); }

  std::uint64_t Number(const char* what, std::uint64_t max) {
    const std::string_view word = Next(what);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value > max) {
      Fail(std::string("not a valid ") + what + ": " + Printable(word));
    }
    return value;
  }

  std::int64_t SignedNumber(const char* what, std::int64_t min, std::int64_t max) {
    const std::string_view word = Next(what);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < min || value > max) {
      Fail(std::string("not a valid ") + what + ": " + Printable(word));
    }
    return value;
  }

  std::uint64_t Sum() {
    const std::string_view word = Next("checksum");
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (word.size() != 16 || error != std::errc() || end != word.data() + word.size()) {
      Fail("not a checksum: " + Printable(word));
    }
    return value;
  }

  std::string Parts() {
    const std::string_view word = Next("parts");
    if (word.size() > kMaxSumParts ||
        word.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
      Fail("not a checksum's parts: " + Printable(word));
    }
    return std::string(word);
  }

  Cycles Moment() {
    const std::string_view word = Next("moment");
    const std::size_t plus = word.find('+');
    if (plus == std::string_view::npos) Fail("not a moment: " + Printable(word));
    const auto part = [&](std::string_view digits, std::uint64_t max) {
      std::uint64_t value = 0;
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
          value > max) {
        Fail("not a moment: " + Printable(word));
      }
      return value;
    };
    const std::uint64_t tick = part(word.substr(0, plus), kMaxTick);
    const std::uint64_t cycles = part(word.substr(plus + 1), kCyclesPerTick - 1);
    return static_cast<Cycles>(tick * kCyclesPerTick + cycles);
  }

  std::string Text() {
    const std::string_view word = Next("text");
    if (word.size() < 2 || word.front() != '"') Fail("the text is not quoted");
    std::string text;
    for (std::size_t i = 1; i + 1 < word.size(); ++i) {
      if (word[i] != '\\') {
        text += word[i];
        continue;
      }
      ++i;
      if (word[i] == '"' || word[i] == '\\') {
        text += word[i];
      } else if (word[i] == 'x' && i + 3 < word.size()) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(&word[i + 1], &word[i + 3], value, 16);
        if (error != std::errc() || end != &word[i + 3]) Fail("a bad escape in the text");
        text += static_cast<char>(value);
        i += 2;
      } else {
        Fail("a bad escape in the text");
      }
    }
    if (text.size() > kMaxText) Fail("the text is too long");
    return text;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw RecordingError(where_ + ": " + what);
  }

  // A word as it may be shown in a message: what is not plain ASCII is escaped.
  static std::string Printable(std::string_view word) {
    const std::string quoted = Quote(word.substr(0, 40), true);
    return quoted.substr(1, quoted.size() - 2);
  }

 private:
  std::string_view rest_;
  std::string where_;
};

Record ReadRecord(Words& words) {
  Record record;
  record.at = words.Moment();
  const std::string_view kind = words.Next("record");
  if (kind == "down" || kind == "up") {
    record.event =
        KeyEvent{static_cast<std::uint8_t>(words.Number("scan code", 127)), kind == "down"};
    if (std::get<KeyEvent>(record.event).scanCode == 0) words.Fail("not a valid scan code: 0");
  } else if (kind == "text") {
    record.event = TextEvent{words.Text()};
  } else if (kind == "stop") {
    record.kind = Record::Kind::kStop;
  } else if (kind == "takeover") {
    record.kind = Record::Kind::kTakeOver;
  } else if (kind == "sum") {
    record.kind = Record::Kind::kChecksum;
    record.sum = words.Sum();
    if (!words.AtEnd()) record.parts = words.Parts();
  } else if (kind == "end") {
    record.kind = Record::Kind::kEnd;
    const std::string_view how = words.Next("ending");
    if (how == EndingName(Ending::kQuit)) {
      record.ending = Ending::kQuit;
    } else if (how == EndingName(Ending::kClosed)) {
      record.ending = Ending::kClosed;
    } else if (how == EndingName(Ending::kScriptDone)) {
      record.ending = Ending::kScriptDone;
    } else if (how == EndingName(Ending::kInterrupted)) {
      record.ending = Ending::kInterrupted;
    } else {
      words.Fail("not an ending: " + Words::Printable(how));
    }
    record.sum = words.Sum();
    if (!words.AtEnd()) record.parts = words.Parts();
  } else {
    words.Fail("not a record: " + Words::Printable(kind));
  }
  words.End();
  return record;
}

}  // namespace

std::string FormatMoment(Cycles at) {
  return std::to_string(at / kCyclesPerTick) + "+" + std::to_string(at % kCyclesPerTick);
}

std::string FormatInput(const Record& record) {
  std::string line = FormatMoment(record.at);
  if (record.kind != Record::Kind::kEvent) return line + " stop";
  if (const auto* key = std::get_if<KeyEvent>(&record.event)) {
    return line + (key->down ? " down " : " up ") + std::to_string(key->scanCode);
  }
  return line + " text " + Quote(std::get<TextEvent>(record.event).utf8);
}

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::kQuit:
      return "quit";
    case Ending::kClosed:
      return "closed";
    case Ending::kScriptDone:
      return "stopped";
    case Ending::kInterrupted:
      return "interrupted";
  }
  return "?";
}

// Reads a recording's lines in order and checks each: the header, then one record at a time.
class RecordScanner {
 public:
  RecordScanner(std::streambuf& input, std::string name) : input_(input), name_(std::move(name)) {}

  Header ReadHeader();
  // The next record; nullopt after the last.
  std::optional<Record> Next();
  int LastLine() const { return number_; }
  bool Checked() const { return checked_; }

 private:
  std::string Where() const { return name_ + " line " + std::to_string(number_); }
  // The next line without its end; nullopt at the end of the input, and also for a last line
  // without its line end, which a writer that was killed may leave.
  std::optional<std::string> RawLine();
  // The same, passing over blank lines at the end; one before a line that is not is damage.
  std::optional<std::string> Line();

  std::streambuf& input_;
  std::string name_;
  int number_ = 0;
  std::optional<std::string> ahead_;  // the first record's line, read with the header
  bool ended_ = false;
  Cycles lastAt_ = 0;
  bool checked_ = false;
  Cycles checkedAt_ = 0;  // the moment of the last checksum, or the run's start
  int checkedLine_ = 0;
};

std::optional<std::string> RecordScanner::RawLine() {
  // number_ stays the last line read: one left without its end is not one.
  if (number_ >= kMaxLines) {
    if (input_.sgetc() == std::char_traits<char>::eof()) return std::nullopt;
    throw RecordingError(name_ + ": more lines than a recording may have");
  }
  ++number_;
  const auto tooLong = [&] {
    return RecordingError(Where() + ": the line is longer than " +
                          std::to_string(kMaxRecordingLine) + " bytes");
  };
  std::string line;
  for (;;) {
    const int c = input_.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      --number_;
      return std::nullopt;
    }
    if (c == '\n') break;
    // One byte past the limit may be the CR of a CR LF.
    if (line.size() > kMaxRecordingLine) throw tooLong();
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxRecordingLine) throw tooLong();
  if (number_ == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
  // The writer escapes every control character; one in the line is damage.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x20 || byte == 0x7F) {
      throw RecordingError(Where() + ": a control character at column " + std::to_string(i + 1));
    }
  }
  return line;
}

std::optional<std::string> RecordScanner::Line() {
  std::optional<std::string> line = RawLine();
  if (!line || !line->empty()) return line;
  const int blank = number_;
  while ((line = RawLine()) && line->empty()) {
  }
  if (!line) return std::nullopt;
  throw RecordingError(name_ + " line " + std::to_string(blank) +
                       ": a blank line before the end of the recording");
}

Header RecordScanner::ReadHeader() {
  Header header;
  const std::optional<std::string> first = RawLine();
  {
    const std::string text = first.value_or("");
    Words words(text, Where());
    if (!first || text.rfind(kMagic, 0) != 0 || words.Next("format") != kMagic) {
      throw RecordingError(name_ + " is not a recording of this program");
    }
    const std::uint64_t version = words.Number("format version", 1'000'000);
    if (version != kFormatVersion) {
      throw RecordingError(name_ + " is in version " + std::to_string(version) +
                           " of the recording format; this program reads version " +
                           std::to_string(kFormatVersion));
    }
    words.End();
  }

  bool haveProgram = false;
  bool haveSeed = false;
  std::optional<std::string> line;
  while ((line = Line())) {
    if (haveProgram && haveSeed && !header.dataFiles.empty() && !line->empty() &&
        line->front() >= '0' && line->front() <= '9') {
      ahead_ = std::move(line);
      return header;
    }
    Words words(*line, Where());
    const std::string_view field = words.Next("header field");
    if (field == "program" && !haveProgram) {
      header.programVersion = std::string(words.Next("version"));
      haveProgram = true;
    } else if (field == "data" && !haveSeed && header.dataFiles.size() < kMaxDataFiles) {
      DataFileSum file{std::string(words.Next("file name")), 0};
      file.sum = words.Sum();
      header.dataFiles.push_back(std::move(file));
    } else if (field == "seed" && !haveSeed && haveProgram && !header.dataFiles.empty()) {
      header.seed = words.Number("seed", UINT64_MAX);
      haveSeed = true;
    } else if (field == "record" && haveSeed && header.records.size() < kMaxRecords) {
      StartingRecord record;
      record.score = static_cast<int>(words.SignedNumber("score", kMinScore, kMaxScore));
      record.name = words.Text();
      header.records.push_back(std::move(record));
    } else {
      words.Fail("not expected here: " + Words::Printable(field));
    }
    words.End();
  }
  if (!haveSeed) {
    throw RecordingError(name_ + " ends in its header (line " + std::to_string(number_) + ")");
  }
  return header;
}

std::optional<Record> RecordScanner::Next() {
  std::optional<std::string> line = std::exchange(ahead_, std::nullopt);
  if (!line) line = Line();
  if (!line) return std::nullopt;
  Words words(*line, Where());
  if (line->empty() || line->front() < '0' || line->front() > '9') {
    words.Fail("not expected here: " + Words::Printable(words.Next("header field")));
  }
  Record record = ReadRecord(words);
  record.line = number_;
  if (ended_) words.Fail("a record after the end");
  if (record.at < lastAt_) words.Fail("a moment earlier than the one before");
  if (const Cycles gap = record.at - checkedAt_; gap > kMaxChecksumGap) {
    words.Fail("no checksum in the " + std::to_string(gap / kCyclesPerTick) +
               " ticks before this record (" +
               (checkedLine_ == 0 ? std::string("since the start")
                                  : "since line " + std::to_string(checkedLine_)) +
               "); a recording has one every " + std::to_string(kChecksumPeriod / kCyclesPerTick) +
               " ticks");
  }
  if (record.kind == Record::Kind::kChecksum || record.kind == Record::Kind::kEnd) {
    checked_ = true;
    checkedAt_ = record.at;
    checkedLine_ = number_;
  }
  ended_ = record.kind == Record::Kind::kEnd;
  lastAt_ = record.at;
  return record;
}

Recording ReadRecording(inputs::Rereadable source, const std::string& name) {
  Recording recording;
  recording.name = name;
  try {
    RecordScanner scanner(source.First(), name);
    recording.header = scanner.ReadHeader();
    while (std::optional<Record> record = scanner.Next()) {
      recording.length = std::max(recording.length, record->at);
      if (record->kind == Record::Kind::kEnd) recording.end = std::move(record);
    }
    if (!scanner.Checked()) {
      throw RecordingError(name + " ends at line " + std::to_string(scanner.LastLine()) +
                           " without a checksum: a replay would check nothing");
    }
    source.EndFirst();
  } catch (const inputs::ReadError& error) {
    throw RecordingError(error.what());
  }
  recording.source = std::make_unique<inputs::Rereadable>(std::move(source));
  return recording;
}

Recording ReadRecording(std::istream& input, const std::string& name) {
  std::optional<inputs::Rereadable> source;
  try {
    source.emplace(input, "the recording " + name);
  } catch (const inputs::ReadError& error) {
    throw RecordingError(error.what());
  }
  return ReadRecording(std::move(*source), name);
}

std::vector<Record> Recording::Records() const {
  std::vector<Record> records;
  RecordReader reader(*this);
  while (std::optional<Record> record = reader.Next()) records.push_back(std::move(*record));
  return records;
}

RecordReader::RecordReader(const Recording& recording) {
  if (!recording.source) return;
  try {
    scanner_ = std::make_unique<RecordScanner>(recording.source->Again(), recording.name);
    scanner_->ReadHeader();
  } catch (const inputs::ReadError& error) {
    throw RecordingError(error.what());
  }
}

RecordReader::RecordReader(RecordReader&&) noexcept = default;
RecordReader& RecordReader::operator=(RecordReader&&) noexcept = default;
RecordReader::~RecordReader() = default;

std::optional<Record> RecordReader::Next() {
  if (!scanner_) return std::nullopt;
  try {
    return scanner_->Next();
  } catch (const inputs::ReadError& error) {
    throw RecordingError(error.what());
  }
}

void RecordingWriter::WriteHeader(const Header& header) {
  out_ << kMagic << ' ' << kFormatVersion << '\n' << "program " << header.programVersion << '\n';
  for (const DataFileSum& file : header.dataFiles) {
    out_ << "data " << file.name << ' ' << Hex(file.sum) << '\n';
  }
  out_ << "seed " << header.seed << '\n';
  for (const StartingRecord& record : header.records) {
    out_ << "record " << record.score << ' ' << Quote(record.name) << '\n';
  }
  Flush();
}

void RecordingWriter::WriteEvent(Cycles at, const Event& event) {
  if (const auto* text = std::get_if<TextEvent>(&event); text && text->utf8.size() > kMaxText) {
    throw std::runtime_error("cannot record " + name_ + ": a typed text of " +
                             std::to_string(text->utf8.size()) + " bytes");
  }
  Record record;
  record.at = at;
  record.event = event;
  out_ << FormatInput(record) << '\n';
  if (!out_) Flush();
}

void RecordingWriter::WriteStop(Cycles at) {
  Record record;
  record.kind = Record::Kind::kStop;
  record.at = at;
  out_ << FormatInput(record) << '\n';
  if (!out_) Flush();
}

void RecordingWriter::WriteTakeOver(Cycles at) {
  out_ << FormatMoment(at) << " takeover\n";
  Flush();
}

void RecordingWriter::WriteRecord(const Record& record) {
  switch (record.kind) {
    case Record::Kind::kEvent:
      WriteEvent(record.at, record.event);
      return;
    case Record::Kind::kStop:
      WriteStop(record.at);
      return;
    case Record::Kind::kTakeOver:
      WriteTakeOver(record.at);
      return;
    case Record::Kind::kChecksum:
      WriteChecksum(record.at, record.sum, record.parts);
      return;
    case Record::Kind::kEnd:
      WriteEnd(record.at, record.ending, record.sum, record.parts);
      return;
  }
}

void RecordingWriter::WriteChecksum(Cycles at, std::uint64_t sum, const std::string& parts) {
  out_ << FormatMoment(at) << " sum " << Hex(sum) << (parts.empty() ? "" : " ") << parts << '\n';
  Flush();
}

void RecordingWriter::WriteEnd(Cycles at, Ending ending, std::uint64_t sum,
                               const std::string& parts) {
  out_ << FormatMoment(at) << " end " << EndingName(ending) << ' ' << Hex(sum)
       << (parts.empty() ? "" : " ") << parts << '\n';
  Flush();
}

void RecordingWriter::Flush() {
  out_.flush();
  if (!out_) throw files::OutputError(name_, errno != 0 ? errno : EIO);
}

}  // namespace estirpe::host::record
