// The keyboard service's operations and its cells at the top of the bank.

#include <gtest/gtest.h>

#include "graphics/BankMap.h"
#include "input/Teclado.h"
#include "support/FakeHost.h"

namespace estirpe::input {
namespace {

class TecladoTest : public ::testing::Test {
 protected:
  TecladoTest() : machine(host, {}) {}
  std::uint8_t Cell(std::uint16_t offset) { return machine.Bank()[offset]; }
  void Hold(std::uint8_t scanCode) { host.Key(host.Now(), scanCode, true); }

  testing::FakeHost host;
  platform::Machine machine;
};

TEST_F(TecladoTest, InstallSavesTheVectorAndClearsTheTableAndOneMore) {
  for (int i = 0; i <= 128; ++i) machine.Bank()[static_cast<std::uint16_t>(0xFF00 + i)] = 1;
  TECLADO(machine, kInstallHandler);
  for (int i = 0; i <= 128; ++i) EXPECT_EQ(Cell(static_cast<std::uint16_t>(0xFF00 + i)), 0);
  EXPECT_EQ(machine.Bank().Word(graphics::kSavedVectorOffset),
            platform::kBiosKeyboardHandler.offset);
  EXPECT_EQ(machine.Bank().Word(graphics::kSavedVectorSegment),
            platform::kBiosKeyboardHandler.segment);
  EXPECT_EQ(machine.Keyboard().Vector(), platform::kResidentKeyboardHandler);
}

TEST_F(TecladoTest, FirstHeldKeyAndCount) {
  TECLADO(machine, kInstallHandler);
  TECLADO(machine, kFirstHeldKey);
  TECLADO(machine, kCountHeldKeys);
  EXPECT_EQ(Cell(graphics::kFirstHeldKey), 128);
  EXPECT_EQ(Cell(graphics::kHeldKeyCount), 0);
  Hold(30);
  Hold(16);
  TECLADO(machine, kFirstHeldKey);
  TECLADO(machine, kCountHeldKeys);
  EXPECT_EQ(Cell(graphics::kFirstHeldKey), 16);
  EXPECT_EQ(Cell(graphics::kHeldKeyCount), 2);
}

TEST_F(TecladoTest, RemoveRestoresTheSavedVectorAndLeavesTheTable) {
  TECLADO(machine, kInstallHandler);
  Hold(57);
  TECLADO(machine, kFirstHeldKey);
  TECLADO(machine, 256);  // the low byte is 0: remove
  EXPECT_EQ(machine.Keyboard().Vector(), platform::kBiosKeyboardHandler);
  EXPECT_EQ(Cell(0xFF39), 1);
  host.Key(host.Now(), 57, false);  // released while removed: the table does not see it
  machine.Sync();
  EXPECT_EQ(Cell(0xFF39), 1);
  TECLADO(machine, 261);  // low byte 5: nothing
  EXPECT_EQ(Cell(0xFF39), 1);
  TECLADO(machine, kInstallHandler);
  EXPECT_EQ(Cell(0xFF39), 0);
}

TEST_F(TecladoTest, ASecondInstallSavesTheGamesOwnHandler) {
  // Out of order the service does what the PC did: the next remove keeps the game's handler.
  TECLADO(machine, kInstallHandler);
  TECLADO(machine, kInstallHandler);
  TECLADO(machine, kRemoveHandler);
  EXPECT_EQ(machine.Keyboard().Vector(), platform::kResidentKeyboardHandler);
}

}  // namespace
}  // namespace estirpe::input
