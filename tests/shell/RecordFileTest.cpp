// The record table as the text of a record file: what is read back, and what is refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "platform/Font8x8.h"
#include "shell/RecordFile.h"

namespace estirpe::shell {
namespace {

RecordTable Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseRecordFile(in, "r.txt");
}

std::string ErrorOf(const std::string& text) {
  try {
    Parse(text);
  } catch (const RecordFileError& error) {
    return error.what();
  }
  return "accepted";
}

constexpr const char* kHeader = "estirpe records 1\n";

TEST(RecordFile, ATableComesBackAsItWasWritten) {
  RecordTable records;
  records.recordScore = {0, 1150, 200, 200, 15, 0, -3};
  // In code page 437: Ñ, a blank inside, blanks after, an empty name, the longest name.
  records.recordName = {"",
                        "\xA5"
                        "ANDU",
                        "ANA MARI",
                        "PEDRO  ",
                        "",
                        "KRAMUNE",
                        "ROCA"};
  const std::string text = FormatRecordFile(records);
  EXPECT_EQ(text, std::string(kHeader) +
                      "1150 ÑANDU\n200 ANA MARI\n200 PEDRO  \n15 \n0 KRAMUNE\n-3 ROCA\n");
  const RecordTable back = Parse(text);
  EXPECT_EQ(back.recordScore, records.recordScore);
  EXPECT_EQ(back.recordName, records.recordName);
  // A file saved on Windows, and a place written with no blank before an empty name.
  const RecordTable windows =
      Parse("estirpe records 1\r\n9 A\r\n8\r\n7 C\r\n6 D\r\n5 E\r\n4 F\r\n");
  EXPECT_EQ(windows.recordName.at(1), "A");
  EXPECT_EQ(windows.recordName.at(2), "");
  EXPECT_EQ(windows.recordScore.at(6), 4);
}

TEST(RecordFile, EveryCharacterTheNameEntryTakesSurvivesTheFile) {
  RecordTable records;
  for (int code = 0x20; code < 256; ++code) {
    if (code == 0x7F) continue;  // the only control code above the blank
    records.recordName.at(1) = std::string(1, static_cast<char>(code));
    EXPECT_EQ(Parse(FormatRecordFile(records)).recordName.at(1), records.recordName.at(1)) << code;
  }
  // Those the font does not draw too, as they are typed: Ö, ß, £, ¥, a box, a no-break space.
  records.recordName.at(1) = "\x99\xE1\x9C\x9D\xDB\xFF";
  const std::string text = FormatRecordFile(records);
  EXPECT_NE(text.find("\n0 Öß£¥█\u00A0\n"), std::string::npos) << text;
  EXPECT_EQ(Parse(text).recordName.at(1), records.recordName.at(1));
}

TEST(RecordFile, ADamagedFileIsRefusedNamingTheLine) {
  const std::string six = "6 A\n5 B\n4 C\n3 D\n2 E\n1 F\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "r.txt:1: not a record file"},
      {"estirpe records 2\n" + six, "r.txt:1: not a record file"},
      {kHeader, "r.txt:1: the table ends after 0 of its 6 places"},
      {std::string(kHeader) + "6 A\n5 B\n", "r.txt:3: the table ends after 2 of its 6 places"},
      {std::string(kHeader) + six + "0 G\n", "r.txt:8: more than 6 places"},
      {std::string(kHeader) + six + "\n", "r.txt:8: more than 6 places"},
      {std::string(kHeader) + "6 A\nfive B\n", "r.txt:3: bad score 'five'"},
      {std::string(kHeader) + " 6 A\n", "r.txt:2: bad score ''"},
      {std::string(kHeader) + "+6 A\n", "r.txt:2: bad score '+6'"},
      {std::string(kHeader) + "32768 A\n", "r.txt:2: bad score '32768'"},
      {std::string(kHeader) + "6x A\n", "r.txt:2: bad score '6x'"},
      {std::string(kHeader) + "6 A\n7 B\n", "r.txt:3: a score higher than the one above it"},
      {std::string(kHeader) + "6 ABCDEFGHI\n", "r.txt:2: the name is longer than 8 characters"},
      {std::string(kHeader) + "6 A\tB\n", "r.txt:2: the name has a character that cannot be"},
      {std::string(kHeader) + "6 5€\n", "r.txt:2: the name has a character that cannot be"},
      {std::string(kHeader) + "6 \xC3\n", "r.txt:2: the name has a character that cannot be"},
      {std::string(kHeader) + std::string("6 A\0B\n", 6),
       "r.txt:2: the name has a character that cannot be"},
      // The screen's symbols for control codes: the name entry takes them as keys, not letters.
      {std::string(kHeader) + "6 ☺\n", "r.txt:2: the name has a character that cannot be"},
      {std::string(kHeader) + "6 A⌂\n", "r.txt:2: the name has a character that cannot be"},
      // A line is refused as soon as it is longer than any a record file has, and a message
      // quotes little of it, with what cannot be printed escaped.
      {std::string(kHeader) + std::string(65, '7') + "\n",
       "r.txt:2: the line is longer than 64 bytes"},
      {std::string(kHeader) + std::string(64, '7') + "\r\n", "r.txt:2: bad score '7777"},
      {std::string(kHeader) + std::string(1 << 20, 'x'), "r.txt:2: the line is longer than 64"},
      {std::string(kHeader) + "6 A\n\x1B[2J\x07" + std::string(50, '9') + " B\n",
       "r.txt:3: bad score '\\x1B[2J\\x07" + std::string(35, '9') + "...'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf(c.text).rfind(c.error, 0), 0u) << ErrorOf(c.text);
  }
  // The limits of a score are the table's own.
  EXPECT_EQ(Parse(std::string(kHeader) + "32767 A\n0 B\n0\n0\n0\n-32768\n").recordScore.at(6),
            -32768);
}

TEST(RecordFile, AnEntryGoesIntoTheTableThatIsStoredNow) {
  const std::string stored = std::string(kHeader) + "900 ANA\n500 EVA\n40 LUZ\n0\n0\n0\n";
  // The entry as a score and a plain name: a string inside an array of aggregates draws a
  // false "may be used uninitialized" from the cross compiler's GCC.
  struct Case {
    std::optional<std::string> stored;
    std::int16_t score;
    const char* name;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      // Nothing kept yet: the starting table takes it.
      {std::nullopt, 120, "\xA5U", std::string(kHeader) + "120 ÑU\n0 \n0 \n0 \n0 \n0 \n"},
      // Among what another run kept, below an equal score, which stays first.
      {stored, 500, "ROCA", std::string(kHeader) + "900 ANA\n500 EVA\n500 ROCA\n40 LUZ\n0 \n0 \n"},
      {std::string(kHeader) + "6 A\n5 B\n4 C\n3 D\n2 E\n1 F\n", 7, "G",
       std::string(kHeader) + "7 G\n6 A\n5 B\n4 C\n3 D\n2 E\n"},
      // No place for it: nothing to write.
      {std::string(kHeader) + "6 A\n5 B\n4 C\n3 D\n2 E\n1 F\n", 1, "G", std::nullopt},
      {std::nullopt, 0, "G", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnterIntoRecordText(c.stored, {c.score, c.name}, "k"), c.text);
  }
  // A stored text that is no table is refused, and so is one longer than any table.
  for (const std::string& damaged :
       {std::string("estirpe records 1\n6 A\n"), stored + std::string(kMaxRecordFile, '\n')}) {
    EXPECT_THROW(EnterIntoRecordText(damaged, {7, "G"}, "k"), RecordFileError);
  }
  try {
    EnterIntoRecordText(std::string(kMaxRecordFile + 1, '0'), {7, "G"}, "k");
    ADD_FAILURE() << "a text too long accepted";
  } catch (const RecordFileError& error) {
    EXPECT_STREQ(error.what(), "k: longer than 4096 bytes: not a record file");
  }
}

}  // namespace
}  // namespace estirpe::shell
