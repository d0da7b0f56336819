// Key events reach the handler that vector 9 points at: the BIOS buffer or the key table.

#include <gtest/gtest.h>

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
