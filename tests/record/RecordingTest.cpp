// The recording's text: what the writer writes reads back the same, and what is damaged is
// refused naming its line. And how a replay hands over a moment with very many records.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <vector>

#include "host/record/Recording.h"
#include "host/record/ReplayHost.h"
#include "support/EndlessInput.h"

namespace estirpe::host::record {
namespace {

constexpr const char* kHeader =
    "estirpe-recording 1\nprogram 0.1.0\ndata T1.CMP 00000000000000ff\nseed 18446744073709551615\n";

Recording Read(const std::string& text) {
  std::istringstream in(text);
  return ReadRecording(in, "r.rec");
}

TEST(Recording, WhatIsWrittenReadsBackTheSame) {
  std::ostringstream out;
  RecordingWriter writer(out, "r.rec");
  writer.WriteHeader({"0.1.0",
                      {{"T1.CMP", 0xff}, {"TECLAINT.BIN", 0x0123456789abcdef}},
                      7,
                      {{300,
                        "\xC3\x91"
                        "AND\xC3\x9A"},
                       {0, ""}}});
  writer.WriteChecksum(0, 0xfedcba9876543210, "0f1e2d");
  writer.WriteEvent(3 * kCyclesPerTick + 2048, KeyEvent{30, true});
  writer.WriteEvent(3 * kCyclesPerTick + 2048, TextEvent{"\xC3\x91\"\\\x1B\x7F"});
  writer.WriteStop(4 * kCyclesPerTick);
  writer.WriteEvent(5 * kCyclesPerTick, KeyEvent{30, false});
  writer.WriteEnd(9 * kCyclesPerTick + 1, Ending::kClosed, 42, "a");
  EXPECT_NE(out.str().find("3+2048 down 30\n3+2048 text \"\xC3\x91\\\"\\\\\\x1b\\x7f\"\n"),
            std::string::npos)
      << out.str();

  const Recording read = Read(out.str());
  const std::vector<Record> records = read.Records();
  EXPECT_EQ(read.header.seed, 7u);
  ASSERT_EQ(read.header.dataFiles.size(), 2u);
  EXPECT_EQ(read.header.dataFiles[1].sum, 0x0123456789abcdefu);
  ASSERT_EQ(read.header.records.size(), 2u);
  EXPECT_EQ(read.header.records[0].score, 300);
  EXPECT_EQ(read.header.records[0].name,
            "\xC3\x91"
            "AND\xC3\x9A");
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0].sum, 0xfedcba9876543210u);
  EXPECT_EQ(records[0].parts, "0f1e2d");
  EXPECT_EQ(records[5].parts, "a");
  EXPECT_EQ(std::get<TextEvent>(records[2].event).utf8, "\xC3\x91\"\\\x1B\x7F");
  EXPECT_EQ(records[3].kind, Record::Kind::kStop);
  EXPECT_FALSE(std::get<KeyEvent>(records[4].event).down);
  EXPECT_EQ(records[5].at, 9 * kCyclesPerTick + 1);
  EXPECT_EQ(records[5].ending, Ending::kClosed);
  EXPECT_EQ(records[5].line, 13);
  EXPECT_TRUE(read.Complete());
  EXPECT_EQ(read.end->line, 13);
  EXPECT_EQ(read.Records().size(), 6u);  // read again from the start
}

constexpr const char* kSum = " sum 0123456789abcdef\n";

TEST(Recording, ACutRecordingReadsUpToItsLastWholeLine) {
  const Recording cut = Read(std::string(kHeader) + "0+0" + kSum + "1+0 down 2\n2+0 up");
  EXPECT_EQ(cut.Records().size(), 2u);
  EXPECT_FALSE(cut.Complete());
}

TEST(Recording, HandEditedFormsAreRead) {
  // A byte-order mark, CR LF line ends, blank lines at the end.
  const Recording edited =
      Read("\xEF\xBB\xBF" + std::string(kHeader) + "0+0 sum 0123456789abcdef\r\n" +
           "1+0 end closed 0000000000000000\r\n\n\r\n\n");
  EXPECT_EQ(edited.header.seed, 18446744073709551615u);
  EXPECT_EQ(edited.Records().size(), 2u);
  ASSERT_TRUE(edited.Complete());
  EXPECT_EQ(edited.end->ending, Ending::kClosed);
  EXPECT_EQ(edited.end->parts, "");  // a checksum without parts, as older recordings have
  EXPECT_EQ(Read(std::string(kHeader) + "0+0" + kSum + "1+0 end interrupted 0000000000000000\n")
                .end->ending,
            Ending::kInterrupted);
}

using EndlessInput = estirpe::testing::EndlessInput;

TEST(Recording, ALineWithoutEndIsRefusedOnceItPassesTheLimit) {
  for (const std::string& start : {std::string(), std::string(kHeader)}) {
    EndlessInput zeros('\0', start);
    std::istream in(&zeros);
    try {
      ReadRecording(in, "zero");
      ADD_FAILURE() << "read";
    } catch (const RecordingError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("zero line ") + (start.empty() ? "1" : "5") +
                                               ": the line is longer than 8192 bytes");
    }
    EXPECT_LT(zeros.Taken(), 256u * 1024);
  }
}

TEST(Recording, DamageIsRefusedNamingTheLine) {
  struct Case {
    std::string text;
    const char* said;
  };
  const std::string h = kHeader;
  const Case cases[] = {
      {"", "r.rec is not a recording"},
      {"estirpe-recording 7\n", "version 7 of the recording format"},
      {"estirpe-recording 1\nseed 1\n", "r.rec line 2: not expected here: seed"},
      {"estirpe-recording 1\nprogram 1\n", "ends in its header"},
      {h + "1+0 down 128\n", "r.rec line 5: not a valid scan code: 128"},
      {h + "1+0 down 0\n", "line 5: not a valid scan code: 0"},
      {h + "1+65536 up 2\n", "line 5: not a moment: 1+65536"},
      {h + "-1+0 up 2\n", "line 5: not expected here"},
      {h + "1+0 up 2 3\n", "line 5: more than the record holds"},
      {h + "1+0  up 2\n", "line 5: expected record"},
      {h + "2+0 up 2\n1+0 up 2\n", "line 6: a moment earlier than the one before"},
      {h + "1+0 end quit 0000000000000000\n2+0 up 2\n", "line 6: a record after the end"},
      {h + "1+0 end won 0000000000000000\n", "line 5: not an ending: won"},
      {h + "1+0 sum 12345\n", "line 5: not a checksum: 12345"},
      {h + "1+0 sum 0123456789abcdef 12G\n", "line 5: not a checksum's parts: 12G"},
      {h + "1+0 sum 0123456789abcdef " + std::string(33, 'a') + "\n",
       "line 5: not a checksum's parts: aaaa"},
      {h + "1+0 end quit 0123456789abcdef a b\n", "line 5: more than the record holds"},
      {h + "1+0 text \"a\\q\"\n", "line 5: a bad escape"},
      {h + "1+0 text \"a\n", "line 5: the text has no closing quote"},
      {h + "1+0 jump\xFF\n", "line 5: not a record: jump\\xff"},
      {h + std::string(9000, '1') + "\n", "line 5: the line is longer than 8192 bytes"},
      {h + std::string(8193, '1') + "\r\n", "line 5: the line is longer than 8192 bytes"},
      {h, "r.rec ends at line 4 without a checksum: a replay would check nothing"},
      {h + "1+0 down 2\n\n", "r.rec ends at line 6 without a checksum"},
      {h + "0+0" + kSum + "\n1+0 down 2\n", "line 6: a blank line before the end"},
      {h + "91+0" + kSum,
       "line 5: no checksum in the 91 ticks before this record (since the start)"},
      {h + "1099511627776+0 stop\n", "line 5: no checksum in the 1099511627776 ticks"},
      {h + "0+0" + kSum + "50+0 down 2\n90+1" + kSum,
       "line 7: no checksum in the 90 ticks before this record (since line 5); a recording has "
       "one every 18 ticks"},
      {h + "0+0" + kSum + "90+0" + kSum + "181+0 end quit 0000000000000000\n",
       "line 7: no checksum in the 91 ticks before this record (since line 6)"},
      {"estirpe-recording 1\nprogram 1\r\r\n", "line 2: a control character at column 10"},
      {h + "1+0 text \"" + std::string(1025, 'a') + "\"\n", "line 5: the text is too long"},
  };
  for (const Case& c : cases) {
    try {
      Read(c.text);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const RecordingError& error) {
      EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos)
          << error.what() << "\nwanted: " << c.said;
    }
  }
}

// A host with nothing of its own: the replay's records are all the input there is.
class Nowhere : public Host {
 public:
  Cycles Wait(Cycles /*now*/, Cycles deadline) override { return deadline; }
  std::vector<Event> TakeEvents(Cycles /*now*/) override { return {}; }
  void Present(const Frame& /*frame*/) override {}
  void Sound(const SpeakerEntry& /*entry*/) override {}
};

TEST(Replay, AMomentsEventsComeInBoundedPartsAndItsChecksumIsOfTheStateBeforeThemAll) {
  // The state is the number of events taken in. A checksum at a moment is of the state before
  // that moment's input, wherever it stands among its records, as the recorder takes it.
  std::string text = std::string(kHeader) + "0+0 sum 0000000000000000\n";
  for (int i = 0; i < 5000; ++i) text += "0+0 down 30\n";
  text += "0+0 sum 0000000000000000\n1+0 sum 0000000000001388\n1+0 end quit 0000000000001388\n";
  const Recording recording = Read(text);
  Nowhere inner;
  std::uint64_t taken = 0;
  ReplayHost replay(inner, recording, [&taken] { return taken; });
  std::size_t parts = 0;
  std::size_t largest = 0;
  do {
    const std::vector<Event> events = replay.TakeEvents(0);
    taken += events.size();
    largest = std::max(largest, events.size());
    ++parts;
  } while (replay.EventsPending());
  EXPECT_EQ(taken, 5000u);
  EXPECT_GT(parts, 1u);
  EXPECT_LE(largest, 1024u);
  EXPECT_EQ(replay.LastChecked(), Cycles{0});
  // The next moment's checksum is of the state after them all.
  EXPECT_EQ(replay.Wait(0, 2 * kCyclesPerTick), kCyclesPerTick);
  EXPECT_TRUE(replay.TakeEvents(kCyclesPerTick).empty());
  EXPECT_FALSE(replay.EventsPending());
  EXPECT_EQ(replay.LastChecked(), kCyclesPerTick);
  EXPECT_EQ(replay.Conclude(kCyclesPerTick, true), "replay matches at tick 1: the program quit");
}

}  // namespace
}  // namespace estirpe::host::record
