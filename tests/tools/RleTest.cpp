// The packer, checked by unpacking its output with the game's own DESSCR.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/Desscr.h"
#include "platform/Memory.h"
#include "rle/Rle.h"

namespace estirpe::rle {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kSource = 0xB000;
constexpr std::uint16_t kDestination = 0x0000;
constexpr std::uint8_t kUntouched = 0x5A;

Bytes Repeated(std::size_t count, std::uint8_t value) {
  return Bytes(count, value);
}

Bytes Alternating(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = (i % 2 == 0) ? 0x11 : 0x22;
  return bytes;
}

// Runs of varying lengths and values, the mix a picture gives.
Bytes Mixed(std::size_t count) {
  Bytes bytes(count);
  std::uint32_t state = 12345;
  std::size_t i = 0;
  while (i < count) {
    state = state * 1103515245u + 12345u;
    const std::size_t length = 1 + (state >> 16) % ((state >> 8) % 2 == 0 ? 3 : 200);
    const auto value = static_cast<std::uint8_t>(state >> 24);
    for (std::size_t k = 0; k < length && i < count; ++k) bytes[i++] = value;
  }
  return bytes;
}

struct Case {
  std::string name;
  Bytes input;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class PackRoundTrip : public testing::TestWithParam<Case> {};

// The packed runs add up to exactly the input, use no 0x80 control, and end with one end byte
// unless the input fills the whole 16384 bytes.
TEST_P(PackRoundTrip, RunsAreWellFormed) {
  const Bytes& input = GetParam().input;
  const Bytes packed = Pack(input);
  std::size_t in = 0;
  std::size_t written = 0;
  while (written < input.size()) {
    ASSERT_LT(in, packed.size()) << "packed data ends after " << written << " bytes";
    const std::uint8_t control = packed[in++];
    ASSERT_NE(control & 0x7F, 0) << "end byte after " << written << " bytes";
    const std::size_t n = control & 0x7F;
    if ((control & 0x80) != 0) {
      EXPECT_GE(n, 2u) << "repeat run of one byte at packed offset " << in - 1;
      in += 1;
    } else {
      in += n;
    }
    written += n;
  }
  EXPECT_EQ(written, input.size()) << "a run spills past the input";
  if (input.size() < kMaxUnpacked) {
    ASSERT_EQ(in + 1, packed.size());
    EXPECT_EQ(packed[in], kEnd);
  } else {
    EXPECT_EQ(in, packed.size()) << "nothing may follow the 16384th byte";
  }
}

TEST_P(PackRoundTrip, DesscrRestoresTheInput) {
  const Bytes& input = GetParam().input;
  const Bytes packed = Pack(input);
  platform::Memory bank;
  for (std::size_t i = 0; i <= kMaxUnpacked; ++i) {
    bank[static_cast<std::uint16_t>(kDestination + i)] = kUntouched;
  }
  for (std::size_t i = 0; i < packed.size(); ++i) {
    bank[static_cast<std::uint16_t>(kSource + i)] = packed[i];
  }

  graphics::DESSCR(bank, kSource, kDestination);

  for (std::size_t i = 0; i < input.size(); ++i) {
    ASSERT_EQ(bank[static_cast<std::uint16_t>(kDestination + i)], input[i]) << "byte " << i;
  }
  if (input.size() < kMaxUnpacked) {
    EXPECT_EQ(bank[static_cast<std::uint16_t>(kDestination + input.size())], kUntouched)
        << "written past the end";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PackRoundTrip,
    testing::Values(Case{"Empty", {}}, Case{"OneByte", {0x42}}, Case{"RunOf127", Repeated(127, 7)},
                    Case{"RunOf128", Repeated(128, 7)}, Case{"RunOf300", Repeated(300, 0)},
                    Case{"Alternating1000", Alternating(1000)}, Case{"Mixed5000", Mixed(5000)},
                    Case{"Zeros16383", Repeated(16383, 0)}, Case{"Zeros16384", Repeated(16384, 0)},
                    Case{"Alternating16384", Alternating(16384)}, Case{"Mixed16383", Mixed(16383)},
                    Case{"Mixed16384", Mixed(16384)}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Exact codings where the choice between literal and repeat matters.
TEST(Pack, ChoosesTheShortestRuns) {
  const struct {
    Bytes input;
    Bytes packed;
  } cases[] = {
      {{}, {0x00}},
      {{0x42}, {0x01, 0x42, 0x00}},
      {Repeated(300, 9), {0xFF, 9, 0xFF, 9, 0xAE, 9, 0x00}},
      // 128 equal bytes then a different one: the odd byte joins the following literal.
      {[] {
         Bytes b = Repeated(128, 9);
         b.push_back(1);
         return b;
       }(),
       {0xFF, 9, 0x02, 9, 1, 0x00}},
      // A pair inside a literal stays in it; at the start it becomes a repeat.
      {{1, 2, 5, 5, 3}, {0x05, 1, 2, 5, 5, 3, 0x00}},
      {{5, 5, 1, 2, 3}, {0x82, 5, 0x03, 1, 2, 3, 0x00}},
      // Three equal bytes become a repeat even between literals.
      {{1, 2, 5, 5, 5, 3, 4}, {0x02, 1, 2, 0x83, 5, 0x02, 3, 4, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pack(c.input), c.packed);

  // 200 bytes with no two equal neighbours: a literal of 127, then one of 73.
  EXPECT_EQ(Pack(Alternating(200)).size(), 1 + 127 + 1 + 73 + 1u);
}

TEST(Pack, RefusesMoreThanTheReaderWrites) {
  EXPECT_THROW(Pack(Bytes(kMaxUnpacked + 1, 0)), std::invalid_argument);
}

}  // namespace
}  // namespace estirpe::rle
