// Key events reach the handler that vector 9 points at: the BIOS buffer or the key table.

#include <gtest/gtest.h>

#include <string>

#include "platform/Cp437.h"
#include "platform/Keyboard.h"

namespace estirpe::platform {
namespace {

host::Event Down(std::uint8_t scanCode) {
  return host::KeyEvent{scanCode, true};
}
host::Event Up(std::uint8_t scanCode) {
  return host::KeyEvent{scanCode, false};
}
host::Event Text(const char* utf8) {
  return host::TextEvent{utf8};
}

TEST(Keyboard, TheResidentHandlerKeepsTheKeyTableAndTypesNothing) {
  Memory bank;
  Keyboard keyboard(bank);
  keyboard.SetVector(kResidentKeyboardHandler);
  keyboard.Deliver(Down(30));
  keyboard.Deliver(Text("a"));
  keyboard.Deliver(Down(16));
  EXPECT_EQ(bank[0xFF00 + 30], 1);
  EXPECT_EQ(bank[0xFF00 + 16], 1);
  keyboard.Deliver(Up(30));
  EXPECT_EQ(bank[0xFF00 + 30], 0);
  EXPECT_TRUE(keyboard.BufferEmpty());
}

TEST(Keyboard, TheBiosTypesCharactersAndCodesAndLeavesTheTableAlone) {
  Memory bank;
  Keyboard keyboard(bank);
  for (const host::Event& event :
       {Down(30), Text("a"), Down(42) /* Shift alone */, Down(39), Text("ñ"), Down(1), Down(28),
        Down(59), Down(72), Down(73) /* keypad 9 with Num Lock */, Text("9"), Text("\x07\x7F"),
        Text("€")}) {
    keyboard.Deliver(event);
  }
  const std::string expected[] = {
      "a", "\xA4", "\x1B", "\x0D", std::string{'\0', 59}, std::string{'\0', 72}, "9", "?"};
  for (const std::string& stroke : expected) EXPECT_EQ(keyboard.ReadBuffer(), stroke);
  EXPECT_TRUE(keyboard.BufferEmpty());
  EXPECT_EQ(bank[0xFF00 + 30], 0);
}

TEST(Keyboard, EveryCharacterOfTheCodePageTypesItselfAndOnlyWhatItLacksChanges) {
  Memory bank;
  Keyboard keyboard(bank);
  const auto typed = [&](const std::string& utf8) {
    keyboard.Deliver(host::TextEvent{utf8});
    std::string strokes;
    for (std::string stroke; !(stroke = keyboard.ReadBuffer()).empty();) strokes += stroke;
    return strokes;
  };
  for (int code = 0x20; code < 0x100; ++code) {
    if (code == 0x7F) continue;
    const std::string cp437(1, static_cast<char>(code));
    EXPECT_EQ(typed(Cp437ToUtf8(cp437)), cp437) << code;
  }
  struct Case {
    const char* utf8;
    const char* strokes;
  };
  const Case cases[] = {
      {"ÖÄÅäöß£¥", "\x99\x8E\x8F\x84\x94\xE1\x9C\x9D"},
      {"ÁÈÕ", "AEO"},  // capitals whose accent the code page lacks
      {"ãŒ€", "???"},  // none near in the code page
      // The symbols shown for control codes would be Enter, Esc or Backspace in the buffer.
      {"♪←◘⌂☺", "?????"},
  };
  for (const Case& c : cases) EXPECT_EQ(typed(c.utf8), c.strokes) << c.utf8;
}

TEST(Keyboard, AFullBufferDropsKeysAndAStrayVectorTakesNone) {
  Memory bank;
  Keyboard keyboard(bank);
  for (int i = 0; i < 20; ++i) keyboard.Deliver(Text("x"));
  int count = 0;
  while (!keyboard.ReadBuffer().empty()) ++count;
  EXPECT_EQ(count, static_cast<int>(Keyboard::kBufferSize));
  keyboard.SetVector(FarPointer{0, 0});  // never saved: the keys go nowhere
  keyboard.Deliver(Down(30));
  keyboard.Deliver(Text("a"));
  EXPECT_TRUE(keyboard.BufferEmpty());
  EXPECT_EQ(bank[0xFF00 + 30], 0);
}

}  // namespace
}  // namespace estirpe::platform
