// Copying an unpacked picture to video memory with zero bytes transparent.

#include <gtest/gtest.h>

#include "graphics/Putscr.h"

namespace estirpe::graphics {
namespace {

constexpr std::uint16_t kSource = 0x7000;

TEST(Putscr, AllZeroSourceLeavesTheScreen) {
  platform::Memory bank;
  platform::VideoMemory video;
  video.Fill(0x5A);
  PUTSCR(bank, video, kSource);
  for (int i = 0; i < 0x4000; ++i) ASSERT_EQ(video[static_cast<std::uint16_t>(i)], 0x5A);
}

TEST(Putscr, NonZeroRunsGetAZeroMarginOnEitherSide) {
  struct Case {
    std::vector<int> nonZero;  // source indices holding 0x11
    std::vector<int> zeroed;   // video bytes that become 0
  };
  const Case cases[] = {
      {{100}, {99, 101}},
      {{100, 102}, {99, 101, 103}},  // the zero between two bytes becomes 0
      {{100, 101}, {99, 102}},
      {{0}, {1}},
      {{16383}, {16382}},  // nothing written past the end
  };
  for (const Case& c : cases) {
    platform::Memory bank;
    platform::VideoMemory video;
    video.Fill(0xFF);
    for (const int i : c.nonZero) bank[static_cast<std::uint16_t>(kSource + i)] = 0x11;
    PUTSCR(bank, video, kSource);
    for (int i = 0; i < 0x4000; ++i) {
      const auto at = static_cast<std::uint16_t>(i);
      const bool set = std::find(c.nonZero.begin(), c.nonZero.end(), i) != c.nonZero.end();
      const bool zero = std::find(c.zeroed.begin(), c.zeroed.end(), i) != c.zeroed.end();
      ASSERT_EQ(video[at], set ? 0x11 : zero ? 0x00 : 0xFF) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace estirpe::graphics
