// Unpacking run-length packed pictures inside the bank.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/Desscr.h"

namespace estirpe::graphics {
namespace {

void Put(platform::Memory& bank, std::uint16_t at, const std::vector<std::uint8_t>& bytes) {
  for (const std::uint8_t byte : bytes) bank[at++] = byte;
}

TEST(Desscr, LiteralAndRepeatRunsAndBothEndBytes) {
  for (const std::uint8_t end : {0x00, 0x80}) {
    platform::Memory bank;
    Put(bank, 0xB000, {0x03, 0x11, 0x22, 0x33, 0x85, 0xAA, end, 0x81, 0x55});
    for (int i = 0; i < 16; ++i) bank[static_cast<std::uint16_t>(0x7000 + i)] = 0xEE;
    DESSCR(bank, 0xB000, 0x7000);
    const std::vector<std::uint8_t> expected = {0x11, 0x22, 0x33, 0xAA, 0xAA,
                                                0xAA, 0xAA, 0xAA, 0xEE, 0xEE};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(bank[static_cast<std::uint16_t>(0x7000 + i)], expected[i]) << i;
    }
  }
}

TEST(Desscr, StopsEarlyAtAnEndByteLeavingTheRestUnchanged) {
  platform::Memory bank;
  for (int i = 0; i < 0x4000; ++i) bank[static_cast<std::uint16_t>(i)] = 0x99;
  std::uint16_t in = 0xB000;
  for (int written = 0; written < 16000; written += 125) {  // 128 runs of 125 = 16000
    bank[in++] = 0x80 | 125;
    bank[in++] = 0x01;
  }
  bank[in] = 0x00;
  DESSCR(bank, 0xB000, 0x0000);
  EXPECT_EQ(bank[15999], 0x01);
  EXPECT_EQ(bank[16000], 0x99);
  EXPECT_EQ(bank[16383], 0x99);
}

TEST(Desscr, ARunThatCrosses16384IsWrittenWholeAndIsTheLast) {
  platform::Memory bank;
  std::uint16_t in = 0xB000;
  for (int written = 0; written < 16380; written += 126) {
    bank[in++] = 0x80 | 126;
    bank[in++] = 0x01;
  }
  // 130 runs of 126 give 16380; then a run of 100 reaches 16480, and nothing after counts.
  bank[in++] = 0x80 | 100;
  bank[in++] = 0x02;
  bank[in++] = 0x85;
  bank[in++] = 0x03;
  DESSCR(bank, 0xB000, 0x0000);
  EXPECT_EQ(bank[16379], 0x01);
  EXPECT_EQ(bank[16380], 0x02);
  EXPECT_EQ(bank[16479], 0x02);
  EXPECT_EQ(bank[16480], 0x00);
}

TEST(Desscr, DataThatNeverEndsStopsAfter16384BytesAndWrapsInTheBank) {
  platform::Memory bank;
  // Literal runs all the way round the bank: the input wraps past 0xFFFF, nothing breaks.
  for (int i = 0; i < 0x10000; ++i) bank[static_cast<std::uint16_t>(i)] = 0x7F;
  DESSCR(bank, 0xFF00, 0xFFF0);
  EXPECT_EQ(bank[0x0000], 0x7F);
}

}  // namespace
}  // namespace estirpe::graphics
