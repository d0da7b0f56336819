// Reading scripts: commands, key names, and errors that name the line.

#include <gtest/gtest.h>

#include <sstream>

#include "host/headless/Script.h"

namespace estirpe::host::headless {
namespace {

std::vector<ScriptAction> Parse(const std::string& text) {
  std::istringstream input(text);
  return ParseScript(input, "run.txt");
}

std::string ErrorOf(const std::string& text) {
  try {
    Parse(text);
  } catch (const ScriptError& error) {
    return error.what();
  }
  return "";
}

TEST(Script, KeyNamesAndNumbers) {
  struct Case {
    const char* name;
    int scanCode;
  };
  for (const Case c :
       {Case{"ESC", 1},     Case{"1", 1},         Case{"0", 0},      Case{"a", 30},
        Case{"Q", 16},      Case{"SPACE", 57},    Case{"ENTER", 28}, Case{"F1", 59},
        Case{"F10", 68},    Case{"UP", 72},       Case{"LEFT", 75},  Case{"RIGHT", 77},
        Case{"DOWN", 80},   Case{"DEL", 83},      Case{"127", 127},  Case{"128", 0},
        Case{"LSHIFT", 42}, Case{"CAPSLOCK", 58}, Case{"F11", 0},    Case{"", 0}}) {
    const auto scanCode = KeyByName(c.name);
    EXPECT_EQ(scanCode.value_or(0), c.scanCode) << c.name;
  }
}

TEST(Script, CommentsBlankLinesAndWhatEachCommandBecomes) {
  const auto actions = Parse("# a comment\n\n  wait 3\r\ndown A\nup 30\nshot out.png\n");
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

TEST(Script, TypePressesAndReleasesEachCharacterForATick) {
  const auto actions = Parse("type Ñu ¿\n");
  // Ñ: key 39 down, its text, a tick, up, a tick; then u; then the blank; ¿ has no key.
  ASSERT_EQ(actions.size(), 5u + 5u + 5u + 3u);
  EXPECT_EQ(actions[0].scanCode, 39);
  EXPECT_EQ(actions[1].argument, "Ñ");
  EXPECT_EQ(actions[2].cycles, kCyclesPerTick);
  EXPECT_FALSE(actions[3].down);
  EXPECT_EQ(actions[10].scanCode, 57);
  EXPECT_EQ(actions[15].argument, "¿");
}

TEST(Script, ErrorsNameTheFileAndLine) {
  EXPECT_EQ(ErrorOf("wait 1\njump 3\n"), "run.txt:2: unknown command 'jump'");
  EXPECT_EQ(ErrorOf("down FOO\n"), "run.txt:1: unknown key 'FOO'");
  EXPECT_EQ(ErrorOf("\nup 200\n"), "run.txt:2: unknown key '200'");
  EXPECT_EQ(ErrorOf("wait -1\n"), "run.txt:1: wait needs a number of ticks, not '-1'");
  EXPECT_EQ(ErrorOf("wait x\n"), "run.txt:1: wait needs a number of ticks, not 'x'");
  EXPECT_EQ(ErrorOf("shot\n"), "run.txt:1: shot needs a file name");
  EXPECT_EQ(ErrorOf(std::string("type \xFF\xFE\n")), "");  // any bytes can be typed
}

}  // namespace
}  // namespace estirpe::host::headless
