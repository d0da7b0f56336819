// Reading scripts: commands, key names, the forms a hand-written script takes, and errors that
// name the line and show what they quote escaped.

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "host/headless/Script.h"
#include "support/EndlessInput.h"
#include "support/Platform.h"

namespace estirpe::host::headless {
namespace {

// Feeds script text through ParseScript under the name "run.txt" and checks either the flattened
// list of actions or the exact error message. Tests on memory use, endless input, file names and
// output lists call ParseScript themselves, since they need the Script object, their own stream or
// another name. Expected indices depend on one command giving several actions: pressing a key that
// types gives a key action and then a text action.
std::vector<ScriptAction> Parse(const std::string& text) {
  std::istringstream input(text);
  return ParseScript(input, "run.txt").Actions();
}

// Gives the message of the ScriptError, or an empty string when the text parses, so comparing with
// "" asserts that a script is accepted.
std::string ErrorOf(const std::string& text) {
  try {
    Parse(text);
  } catch (const ScriptError& error) {
    return error.what();
  }
  return "";
}

TEST(Script, KeyNamesDigitsAndScanCodes) {
  struct Case {
    const char* name;
    int scanCode;  // 0: refused
  };
  for (const Case c :
       {Case{"ESC", 1},       Case{"1", 2},        Case{"9", 10},          Case{"0", 11},
        Case{"a", 30},        Case{"Q", 16},       Case{"SPACE", 57},      Case{"ENTER", 28},
        Case{"F1", 59},       Case{"F10", 68},     Case{"UP", 72},         Case{"LEFT", 75},
        Case{"RIGHT", 77},    Case{"DOWN", 80},    Case{"DEL", 83},        Case{"minus", 12},
        Case{"EQUALS", 13},   Case{"NumLock", 69}, Case{"SCROLLLOCK", 70}, Case{"LSHIFT", 42},
        Case{"CAPSLOCK", 58}, Case{"#1", 1},       Case{"#57", 57},        Case{"#127", 127},
        Case{"#0", 0},        Case{"#128", 0},     Case{"#", 0},           Case{"#+5", 0},
        Case{"#5x", 0},       Case{"57", 0},       Case{"10", 0},          Case{"F11", 0},
        Case{"-", 0},         Case{"", 0}}) {
    // A refusal has no value and is folded into 0, which lets one table hold accepted and refused
    // names. A bare number is a name only for the digit keys, so "9" is scan code 10 while "57" is
    // refused and must be written "#57".
    const auto scanCode = KeyByName(c.name);
    EXPECT_EQ(scanCode.value_or(0), c.scanCode) << c.name;
  }
}

TEST(Script, CommentsBlankLinesAndWhatEachCommandBecomes) {
  const auto actions = Parse("# a comment\n\n  wait 3\r\ndown A\nup #30\nshot out.png\n");
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[0].cycles, 3 * kCyclesPerTick);
  EXPECT_EQ(actions[1].kind, ScriptAction::Kind::kKey);
  EXPECT_TRUE(actions[1].down);
  EXPECT_EQ(actions[2].kind, ScriptAction::Kind::kText);  // a letter key types its letter
  EXPECT_EQ(actions[2].argument, "a");
  EXPECT_FALSE(actions[3].down);
  EXPECT_EQ(actions[4].argument, "out.png");
  EXPECT_EQ(actions[4].line, 6);
}

TEST(Script, ADigitIsTheDigitKeyAndTypesIt) {
  const auto actions = Parse("down 1\nup 1\n");
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].scanCode, 2);
  EXPECT_EQ(actions[1].argument, "1");
  EXPECT_EQ(actions[2].scanCode, 2);
}

TEST(Script, HandWrittenFormsAreAccepted) {
  // A trailing comment, a byte-order mark, lines ended by CR alone or CR LF, capitals.
  const auto actions = Parse(
      "\xEF\xBB\xBFwait 20  # the title\rDOWN #57 # the club\r\nUp Space\n"
      "Shot a#1.png\nstate b.json #\n");
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_EQ(actions[0].cycles, 20 * kCyclesPerTick);
  EXPECT_EQ(actions[1].scanCode, 57);
  EXPECT_EQ(actions[1].line, 2);
  EXPECT_EQ(actions[3].scanCode, 57);  // the comment needs its #
  EXPECT_EQ(actions[3].line, 3);
  EXPECT_EQ(actions[4].argument, "a#1.png");
  EXPECT_EQ(actions[5].argument, "b.json");
}

TEST(Script, TypePressesAndReleasesEachCharacterForATick) {
  const auto actions = Parse("type Ñu ¿ # typed too\n");
  // Ñ: key 39 down, its text, a tick, up, a tick; then u; then the blank; ¿ has no key.
  ASSERT_GE(actions.size(), 5u + 5u + 5u + 3u);
  // Each character with a key takes five actions, so Ñ fills 0 to 4, u fills 5 to 9 and the blank
  // 10 to 14. That puts ¿ at 15, where its text comes first because there is no key to press.
  EXPECT_EQ(actions[0].scanCode, 39);
  EXPECT_EQ(actions[1].argument, "Ñ");
  EXPECT_EQ(actions[2].cycles, kCyclesPerTick);
  EXPECT_FALSE(actions[3].down);
  EXPECT_EQ(actions[10].scanCode, 57);
  EXPECT_EQ(actions[15].argument, "¿");
  std::string typed;
  for (const ScriptAction& action : actions) {
    if (action.kind == ScriptAction::Kind::kText) typed += action.argument;
  }
  EXPECT_EQ(typed, "Ñu ¿ # typed too");  // the text of type is the rest of its line
}

TEST(Script, ALongScriptIsReadAgainAsItGoesNotHeld) {
  ESTIRPE_SKIP_ON_WINDOWS("glibc's figures of the heap in use");
  std::string text;
  // Each round adds 1017 bytes, about 2 MB in all, which sets the heap limit below at roughly 500
  // KB. Keeping even the plain text in memory would exceed it.
  for (int i = 0; i < 2000; ++i) text += "type " + std::string(1000, 'a') + "\nshot a.png\n";
  std::istringstream input(text + "down 1\n");
  // Measured after the stream has made its own copy of the text, so the difference covers what
  // parsing keeps and not the input.
  const std::size_t before = estirpe::testing::HeapBytesInUse();
  const Script script = ParseScript(input, "big");
  const std::size_t after = estirpe::testing::HeapBytesInUse();
  EXPECT_LT(after - before, text.size() / 4);  // 0 where a sanitizer keeps the heap
  EXPECT_EQ(script.OutputFiles(), std::vector<std::string>{"a.png"});
  EXPECT_EQ(script.FirstInputLine(), 1);
  ScriptCursor cursor(script);
  std::size_t count = 0;
  int lastLine = 0;
  while (const auto action = cursor.Next()) {
    ++count;
    lastLine = action->line;
  }
  EXPECT_EQ(count, 2000 * (5 * 1000 + 1) + 2);
  EXPECT_EQ(lastLine, 4001);
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_EQ(ScriptCursor(script).Next()->kind, ScriptAction::Kind::kKey);  // from the start again
}

using EndlessInput = estirpe::testing::EndlessInput;

TEST(Script, ALineIsRefusedOnceItPassesTheLimit) {
  // "type " takes 5 bytes, so this line is exactly at the limit and is accepted; one more letter
  // is refused. The line end is not counted.
  const std::string longest(kMaxScriptLine - 5, 'a');
  EXPECT_EQ(Parse("wait 1\ntype " + longest + "\n").size(), 1 + 5 * longest.size());
  EXPECT_EQ(ErrorOf("wait 1\ntype " + longest + "a\n"),
            "run.txt:2: the line is longer than 65536 bytes");
  // With NUL as the fill, the length error must still be the one reported, not the NUL error.
  for (const char fill : {'\0', 'a'}) {
    EndlessInput endless(fill, "wait 1\n\xEF\xBB\xBF");
    std::istream input(&endless);
    // The inner catch checks the message and throws again so that EXPECT_THROW sees the error;
    // with the catch alone, a parser that threw nothing would pass.
    EXPECT_THROW(
        try { ParseScript(input, "zero"); } catch (const ScriptError& error) {
          EXPECT_STREQ(error.what(), "zero:2: the line is longer than 65536 bytes");
          throw;
        },
        ScriptError);
    // The input has no end, so the reader must give up soon after the limit instead of first
    // collecting the whole line.
    EXPECT_LT(endless.Taken(), 4u * kMaxScriptLine);
  }
}

TEST(Script, ErrorsQuoteAShortExcerpt) {
  EXPECT_EQ(ErrorOf(std::string(100, 'x') + "\n"),
            "run.txt:1: unknown command '" + std::string(40, 'x') + "'...");
  // Not cut inside a character.
  EXPECT_EQ(ErrorOf("down " + std::string(39, 'x') + "\xC3\x91" + "yyyy\n"),
            "run.txt:1: unknown key '" + std::string(39, 'x') + "'...");
  EXPECT_EQ(ErrorOf("up " + std::string(5000, '7') + "\n"),
            "run.txt:1: unknown key '" + std::string(40, '7') + "'...");
}

TEST(Script, ErrorsNameTheFileAndLine) {
  EXPECT_EQ(ErrorOf("wait 1\njump 3\n"), "run.txt:2: unknown command 'jump'");
  EXPECT_EQ(ErrorOf("down FOO\n"), "run.txt:1: unknown key 'FOO'");
  // The hint about # appears for a number short enough to be meant as a scan code; the 5000 digits
  // in the test above get none.
  EXPECT_EQ(ErrorOf("\nup 200\n"), "run.txt:2: unknown key '200' (a scan code is written #200)");
  EXPECT_EQ(ErrorOf("down 57 # space\n"),
            "run.txt:1: unknown key '57' (a scan code is written #57)");
  EXPECT_EQ(ErrorOf("wait -1\n"),
            "run.txt:1: wait needs a number of ticks from 0 to 100000000, not '-1'");
  EXPECT_EQ(ErrorOf("wait x\r\rwait\n"),
            "run.txt:1: wait needs a number of ticks from 0 to 100000000, not 'x'");
  EXPECT_EQ(ErrorOf("wait 1\r\rwait\n"),
            "run.txt:3: wait needs a number of ticks from 0 to 100000000, not ''");
  EXPECT_EQ(ErrorOf("shot\n"), "run.txt:1: shot needs a file name");
  EXPECT_EQ(ErrorOf("shot # no name\n"), "run.txt:1: shot needs a file name");
  EXPECT_EQ(ErrorOf(std::string("type \xFF\xFE\n")), "");  // any bytes can be typed
}

TEST(Script, NulIsRefusedAndUnprintableBytesAreShownEscaped) {
  // The length is passed explicitly because a string built from the literal alone would stop at
  // the NUL. Columns count from 1: "shot a" fills six, so the NUL is at 7.
  EXPECT_EQ(ErrorOf(std::string("wait 1\nshot a\0b.png\n", 20)),
            "run.txt:2: a NUL byte at column 7");
  // A NUL is refused even inside a comment, whose text is otherwise ignored.
  EXPECT_EQ(ErrorOf(std::string("# \0\n", 4)), "run.txt:1: a NUL byte at column 3");
  EXPECT_EQ(ErrorOf("\x1B[2Jwait 1\n"), "run.txt:1: unknown command '\\x1B[2Jwait'");
  // The valid two-byte Ñ is quoted as it is, while the stray byte after it is escaped. The
  // script's own name gets the same treatment below, where a tab becomes \x09.
  EXPECT_EQ(ErrorOf("down \xC3\x91\xFF\n"), "run.txt:1: unknown key '\xC3\x91\\xFF'");
  std::istringstream input("wait\n");
  try {
    ParseScript(input, "a\tb.txt");
    FAIL() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(),
                 "a\\x09b.txt:1: wait needs a number of ticks from 0 to 100000000, not ''");
  }
}

TEST(Script, OutputFilesAreListedOnce) {
  std::istringstream input("shot a.png\ntext t.txt\nwait 1\nshot a.png\nstate s.json\n");
  // Names keep the order of their first mention, and shot, text and state all contribute to the
  // list.
  EXPECT_EQ(ParseScript(input, "run").OutputFiles(),
            (std::vector<std::string>{"a.png", "t.txt", "s.json"}));
}

}  // namespace
}  // namespace estirpe::host::headless
