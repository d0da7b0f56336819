#pragma once
// A recording of a run: text, one record a line, readable by a person and carried by a bug
// report. A header names the format, the program's version, the data files' checksums and the
// seed; then come the input events at the emulated moments the PC took them in, a checksum of
// the PC's whole state every 18 ticks, and how the run ended. A wait that the host ended early
// for no input (a headless script's own moments) is a stop: the replay ends it there too, so
// that the program looks at its keys at the same moments.
//
//   estirpe-recording 1
//   program 0.1.0
//   data T1.CMP 0123456789abcdef
//   seed 1
//   record 300 "ROCA"           the record table the run started with, if not the empty one
//   342+4096 down 30            tick 342 and 4096 cycles (65536 cycles a tick)
//   342+4096 text "a"
//   350+0 stop
//   355+0 takeover               a player took the game over from a replay here
//   360+0 sum 89abcdef01234567 0f3a9...  the whole state's checksum, then short hashes of its
//                                         parts (optional: older recordings have none)
//   1200+512 end quit 0123456789abcdef 0f3a9...   or end closed, end stopped, end interrupted

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/inputs/Rereadable.h"

namespace estirpe::host::record {

inline constexpr int kFormatVersion = 1;
// How often the state's checksum is written.
inline constexpr Cycles kChecksumPeriod = 18 * kCyclesPerTick;
// The longest a recording may go without a checksum: from the run's start to the first, from
// one to the next, from the last to the end or to the last record. The recorder writes one at
// its first look on or after every 18th tick, and the program never sleeps longer than about 12
// ticks between two looks (a note of its tune waiting for room in the speaker's queue), so a
// recording it made has no gap longer than 30 ticks. A longer one is damage: a replay would
// check nothing there.
inline constexpr Cycles kMaxChecksumGap = 5 * kChecksumPeriod;
// The longest line, in bytes, not counting its end. A longer one is damage, refused as soon as
// it passes the limit.
inline constexpr std::size_t kMaxRecordingLine = 8192;
// The most hex digits a checksum's parts may have. What they mean is the program's business:
// the recording only carries them.
inline constexpr std::size_t kMaxSumParts = 32;

struct DataFileSum {
  std::string name;
  std::uint64_t sum = 0;
};

// A place of the record table that the run started with (kept in a record file).
struct StartingRecord {
  int score = 0;
  std::string name;  // UTF-8
};

struct Header {
  std::string programVersion;
  std::vector<DataFileSum> dataFiles;
  std::uint64_t seed = 0;
  // Empty when the run started with the usual empty table.
  std::vector<StartingRecord> records;
};

// How a run ended: the program quit by itself, the window was closed, the script ran out, or
// a signal (Ctrl-C, kill, a closed terminal) stopped it.
enum class Ending { kQuit, kClosed, kScriptDone, kInterrupted };

struct Record {
  enum class Kind { kEvent, kStop, kTakeOver, kChecksum, kEnd };
  Kind kind = Kind::kEvent;
  Cycles at = 0;
  Event event;                    // kEvent
  std::uint64_t sum = 0;          // kChecksum, kEnd: the state's checksum
  std::string parts;              // kChecksum, kEnd: its parts' hex digits, empty if not given
  Ending ending = Ending::kQuit;  // kEnd
  int line = 0;                   // where it stands in the file
};

class RecordScanner;

// A recording as checked, not as held: it is read once to check every line and learn its header
// and how it ends, then read again, a record at a time, as the replay goes. So its memory does
// not grow with its length.
struct Recording {
  Header header;
  std::string name;
  // How it ends, as the first reading found: none when it was cut short by a crash or a kill.
  std::optional<Record> end;
  // The moment of its last record: how long the run it holds went on.
  Cycles length = 0;
  // What the first reading read, for a RecordReader to read again.
  std::unique_ptr<inputs::Rereadable> source;

  bool Complete() const { return end.has_value(); }
  // Every record, read again: for tests and short recordings.
  std::vector<Record> Records() const;
};

class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks a whole recording. Throws RecordingError naming the file and line for
// anything damaged (a line longer than kMaxRecordingLine, a span without a checksum longer than
// kMaxChecksumGap, no checksum at all), for another version of the format, and when the file
// cannot be read. A last line without its line end (the writer was killed while writing it) is
// left out, as the rest of a cut recording is; blank lines at the end and a UTF-8 byte-order
// mark at the start are passed over.
Recording ReadRecording(inputs::Rereadable source, const std::string& name);
// The same for a stream read once (a test's text), copied as it is read.
Recording ReadRecording(std::istream& input, const std::string& name);

// Reads a checked recording's records again from its start, one at a time. One reader reads a
// recording at a time: a new one starts over. Throws RecordingError if the file has changed
// into something damaged since it was checked.
class RecordReader {
 public:
  explicit RecordReader(const Recording& recording);
  RecordReader(RecordReader&&) noexcept;
  RecordReader& operator=(RecordReader&&) noexcept;
  ~RecordReader();

  // The next record; nullopt after the last.
  std::optional<Record> Next();

 private:
  std::unique_ptr<RecordScanner> scanner_;  // null for a recording with nothing to read
};

std::string FormatMoment(Cycles at);
// An input record (an event or a stop) as its line in a recording, without the line end.
std::string FormatInput(const Record& record);
const char* EndingName(Ending ending);

// Writes a recording as the run goes. Flushes with every checksum and at the end, so that a
// crash keeps what came before; throws std::runtime_error when the stream fails.
class RecordingWriter {
 public:
  RecordingWriter(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}

  void WriteHeader(const Header& header);
  void WriteEvent(Cycles at, const Event& event);
  void WriteStop(Cycles at);
  // Where a player took the game over from a replay: what comes before was replayed.
  void WriteTakeOver(Cycles at);
  // Any record as it was read: for a recording carried on into a new one.
  void WriteRecord(const Record& record);
  // `parts`: the checksum's parts as hex digits, or empty for none.
  void WriteChecksum(Cycles at, std::uint64_t sum, const std::string& parts = {});
  void WriteEnd(Cycles at, Ending ending, std::uint64_t sum, const std::string& parts = {});

 private:
  void Flush();

  std::ostream& out_;
  std::string name_;
};

}  // namespace estirpe::host::record
