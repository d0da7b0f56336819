// Random play, game after game, checked after every frame: no stray pixel, no status line
// that lies, no counter out of its range, no pause that hangs.

#include "soak/Soak.h"

#include <gtest/gtest.h>

#include <iostream>

#include "support/GameChecks.h"
#include "support/GameFixture.h"

namespace estirpe::soak {
namespace {

class SoakTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(SoakTest, RandomPlayKeepsTheScreenAndTheCountersRight) {
  SoakOptions options;
  options.dataDirectory = ESTIRPE_BUILT_DATA;
  options.seed = GetParam();
  options.frames = ESTIRPE_SOAK_FRAMES;
  const SoakReport report = RunSoak(options);
  std::cout << "seed " << options.seed << ": " << Describe(report) << '\n';
  EXPECT_EQ(report.violations, 0) << report.firstViolation;
  EXPECT_EQ(report.frames, options.frames);
  // The play went well past the start of a game: pauses, deliveries, births, food, wounds.
  EXPECT_GT(report.pauses, 0);
  EXPECT_GT(report.womenDelivered, 0);
  EXPECT_GT(report.births, 0);
  EXPECT_GT(report.foodGained, 0);
  EXPECT_GT(report.wounds, 0);
  RecordProperty("frames", static_cast<int>(report.frames));
  RecordProperty("violations", static_cast<int>(report.violations));
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

// The checks themselves: each kind of fault is seen.
class SoakChecksTest : public testing::GameFixture {};

TEST_F(SoakChecksTest, SeeAStrayPixelALyingStatusLineAndACounterOutOfRange) {
  testing::ScreenInvariant invariant(testing::Playfield(machine.Bank()));
  Frames(3);
  EXPECT_EQ(invariant.Fault(program), "");
  EXPECT_EQ(testing::CounterFaults(g), "");

  platform::VideoMemory& video = machine.Video().Memory();
  const auto at = static_cast<std::uint16_t>(0x2000 + 80 * 20 + 5);  // line 41, byte 5
  video.Write(at, static_cast<std::uint8_t>(video[at] ^ 0x0C));
  EXPECT_EQ(invariant.Fault(program).rfind("screen differs from the playfield at line 41 x 5", 0),
            0u);
  video.Write(at, static_cast<std::uint8_t>(video[at] ^ 0x0C));

  g.food = 7;  // changed without the status line redrawn
  EXPECT_EQ(invariant.Fault(program),
            "status line shows 'MUJERES:00 HIJOS:00 COMIDA:00 VIDA:03' for "
            "'MUJERES:00 HIJOS:00 COMIDA:07 VIDA:03'");
  game::DrawStatusLine(program);
  EXPECT_EQ(invariant.Fault(program), "");

  g.children = 13;
  g.playerRow = 82;
  const std::string faults = testing::CounterFaults(g);
  EXPECT_NE(faults.find("children 13 outside 0..12"), std::string::npos) << faults;
  EXPECT_NE(faults.find("playerRow 82 not a multiple of 4"), std::string::npos) << faults;
}

}  // namespace
}  // namespace estirpe::soak
