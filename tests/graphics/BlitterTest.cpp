// Drawing images by exclusive or through the line-offset table.

#include <gtest/gtest.h>

#include "graphics/Blitter.h"

namespace estirpe::graphics {
namespace {

class BlitterTest : public ::testing::Test {
 protected:
  BlitterTest() {
    for (int y = 0; y < 200; ++y) {
      bank.SetWord(static_cast<std::uint16_t>(2 * y),
                   static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2)));
    }
    for (int i = 0; i < 0x4000; ++i) {
      video.Write(static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i * 37));
    }
  }
  void Image(std::uint16_t at, int bytes, std::uint8_t first) {
    for (int i = 0; i < bytes; ++i) bank[static_cast<std::uint16_t>(at + i)] = first + i;
  }
  std::vector<std::uint8_t> Screen() const {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 0x4000; ++i) bytes.push_back(video[static_cast<std::uint16_t>(i)]);
    return bytes;
  }
  platform::Memory bank;
  platform::VideoMemory video;
};

TEST_F(BlitterTest, DrawingTwiceRestoresTheScreenInEitherOrder) {
  Image(1536, 2 * 43 * 5, 1);
  Image(5320, 2 * 41 * 3, 77);
  const auto before = Screen();
  WINXOR(bank, video, 80, 20, 43, 5, 1536);
  EXPECT_NE(Screen(), before);
  WINXOR(bank, video, 90, 22, 41, 3, 5320);
  WINXOR(bank, video, 80, 20, 43, 5, 1536);
  WINXOR(bank, video, 90, 22, 41, 3, 5320);
  EXPECT_EQ(Screen(), before);
}

TEST_F(BlitterTest, PixelsCombineByExclusiveOr) {
  video.Fill(0);
  video.Write(0x50, 0b10'00'10'01);  // pixel values 2, 0, 2, 1
  bank[1536] = 0b01'11'00'00;        // pixel values 1, 3, 0, 0
  bank[1537] = 0;
  WINXOR(bank, video, 2, 0, 1, 1, 1536);
  EXPECT_EQ(video[0x50], 0b11'11'10'01);
}

TEST_F(BlitterTest, OddRowsStartInTheSecondHalfOfVideoMemory) {
  video.Fill(0);
  Image(1536, 4, 1);
  WINXOR(bank, video, 1, 5, 2, 1, 1536);
  EXPECT_EQ(video[0x2000 + 5], 1);
  EXPECT_EQ(video[0x2000 + 6], 2);
  EXPECT_EQ(video[80 + 5], 3);
  EXPECT_EQ(video[80 + 6], 4);
}

TEST_F(BlitterTest, NothingIsClippedAtTheRightEdge) {
  video.Fill(0);
  Image(2826, 2 * 43 * 7, 1);
  const auto before = Screen();
  WINXOR(bank, video, 78, 67, 43, 7, 2826);
  // Line 78 starts at 80 * 39; its 14th byte lands at byte 0 of line 80, two lines below.
  EXPECT_EQ(video[80 * 39 + 79], 13);
  EXPECT_EQ(video[80 * 40 + 0], 14);
  WINXOR(bank, video, 78, 67, 43, 7, 2826);
  EXPECT_EQ(Screen(), before);
}

TEST_F(BlitterTest, WinpokeReplacesWhatIsThere) {
  Image(1536, 4, 9);
  WINPOKE(bank, video, 0, 0, 2, 1, 1536);
  EXPECT_EQ(video[0], 9);
  EXPECT_EQ(video[1], 10);
  EXPECT_EQ(video[0x2000], 11);
}

}  // namespace
}  // namespace estirpe::graphics
