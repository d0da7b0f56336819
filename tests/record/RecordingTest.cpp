// The recording's text: what the writer writes reads back the same, and what is damaged is
// refused naming its line.

#include <gtest/gtest.h>

#include <sstream>

#include "host/record/Recording.h"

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
  writer.WriteChecksum(0, 0xfedcba9876543210);
  writer.WriteEvent(3 * kCyclesPerTick + 2048, KeyEvent{30, true});
  writer.WriteEvent(3 * kCyclesPerTick + 2048, TextEvent{"\xC3\x91\"\\\x1B\x7F"});
  writer.WriteStop(4 * kCyclesPerTick);
  writer.WriteEvent(5 * kCyclesPerTick, KeyEvent{30, false});
  writer.WriteEnd(9 * kCyclesPerTick + 1, Ending::kClosed, 42);
  EXPECT_NE(out.str().find("3+2048 down 30\n3+2048 text \"\xC3\x91\\\"\\\\\\x1b\\x7f\"\n"),
            std::string::npos)
      << out.str();

  const Recording read = Read(out.str());
  EXPECT_EQ(read.header.seed, 7u);
  ASSERT_EQ(read.header.dataFiles.size(), 2u);
  EXPECT_EQ(read.header.dataFiles[1].sum, 0x0123456789abcdefu);
  ASSERT_EQ(read.header.records.size(), 2u);
  EXPECT_EQ(read.header.records[0].score, 300);
  EXPECT_EQ(read.header.records[0].name,
            "\xC3\x91"
            "AND\xC3\x9A");
  ASSERT_EQ(read.records.size(), 6u);
  EXPECT_EQ(read.records[0].sum, 0xfedcba9876543210u);
  EXPECT_EQ(std::get<TextEvent>(read.records[2].event).utf8, "\xC3\x91\"\\\x1B\x7F");
  EXPECT_EQ(read.records[3].kind, Record::Kind::kStop);
  EXPECT_FALSE(std::get<KeyEvent>(read.records[4].event).down);
  EXPECT_EQ(read.records[5].at, 9 * kCyclesPerTick + 1);
  EXPECT_EQ(read.records[5].ending, Ending::kClosed);
  EXPECT_EQ(read.records[5].line, 13);
  EXPECT_TRUE(read.Complete());
}

TEST(Recording, ACutRecordingReadsUpToItsLastWholeLine) {
  const Recording cut = Read(std::string(kHeader) + "1+0 down 2\n2+0 up");
  ASSERT_EQ(cut.records.size(), 1u);
  EXPECT_FALSE(cut.Complete());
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
      {h + "1+0 text \"a\\q\"\n", "line 5: a bad escape"},
      {h + "1+0 text \"a\n", "line 5: the text has no closing quote"},
      {h + "1+0 jump\xFF\n", "line 5: not a record: jump\\xff"},
      {h + std::string(9000, '1') + "\n", "line 5: the line is too long"},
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

}  // namespace
}  // namespace estirpe::host::record
