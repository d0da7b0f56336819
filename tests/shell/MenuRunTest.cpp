// The whole program from start-up: the menu's keys, its music and quitting.

#include <gtest/gtest.h>

#include "graphics/BankMap.h"
#include "support/DataFixture.h"
#include "support/ProgramRun.h"

namespace estirpe::shell {
namespace {

using testing::DataFixture;
using testing::ProgramRun;

bool IsClick(const host::SpeakerEntry& entry) {
  return entry.frequency == 900.0 && entry.soundSteps == 3;
}
bool IsFirstNote(const host::SpeakerEntry& entry) {
  return std::abs(entry.frequency - 264.0) < 0.05 && entry.soundSteps == 82 &&
         entry.silentSteps == 11;
}

class MenuRunTest : public ::testing::Test {
 protected:
  DataFixture data{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(MenuRunTest, StartsOnTheTitleWithItsColoursAndDefaultKeys) {
  ProgramRun run(data.Directory(), "wait 30\n");
  EXPECT_FALSE(run.quit);
  EXPECT_EQ(run.program->screen, Screen::kMenu);
  const platform::Video& video = run.machine->Video();
  EXPECT_EQ(video.Mode(), platform::VideoMode::kGraphics);
  EXPECT_EQ(video.ColorSelect(), 0x30);
  EXPECT_EQ(video.Memory()[0], 0xF0);  // the title picture
  EXPECT_EQ(run.machine->Keyboard().Vector(), platform::kResidentKeyboardHandler);
  const std::array<std::uint16_t, 7> keys = {0, 0xFF10, 0xFF1E, 0xFF18, 0xFF19, 0xFF39, 0xFF3B};
  EXPECT_EQ(run.program->shell.keyAddr, keys);
}

TEST_F(MenuRunTest, QuitKeysEndOnAClearedEightyColumnScreen) {
  for (const char* key : {"ESC", "5"}) {
    ProgramRun run(data.Directory(), std::string("wait 20\ndown ") + key + "\nwait 40\n");
    ASSERT_TRUE(run.quit) << key;
    const platform::Video& video = run.machine->Video();
    EXPECT_EQ(video.Mode(), platform::VideoMode::kText80);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(video.CharAt(row, column), ' ');
        ASSERT_EQ(video.AttributeAt(row, column), 0x07);
      }
    }
    EXPECT_EQ(run.machine->Keyboard().Vector(), platform::kBiosKeyboardHandler);
    // Nothing was left waiting in the speaker's queue.
    EXPECT_LE(run.sounds.back().startStep, run.machine->Step());
  }
}

TEST_F(MenuRunTest, TheLowestHeldScanCodeDecides) {
  ProgramRun quits(data.Directory(), "wait 20\ndown 1\ndown ESC\nwait 40\n");
  EXPECT_TRUE(quits.quit);
  ProgramRun plays(data.Directory(), "wait 20\ndown 2\ndown 1\nwait 60\nstate /dev/null\n");
  EXPECT_FALSE(plays.quit);
  EXPECT_EQ(plays.program->screen, Screen::kGame);
}

TEST_F(MenuRunTest, ALetterOrAKeypadDigitOnlyClicks) {
  for (const char* key : {"A", "SPACE", "#79" /* keypad 1 */}) {
    ProgramRun run(data.Directory(), std::string("wait 20\ndown ") + key + "\nwait 100\n");
    EXPECT_FALSE(run.quit) << key;
    EXPECT_EQ(run.program->screen, Screen::kMenu) << key;
    const auto clicks = std::count_if(run.sounds.begin(), run.sounds.end(), IsClick);
    // One click a pass; a pass lasts as long as its music string, 0.16 s to 0.64 s.
    EXPECT_GE(clicks, 100 / 12) << key;
    EXPECT_LE(clicks, 100 / 2) << key;
  }
}

TEST_F(MenuRunTest, KeysTypedBeforeStartUpAreThrownAway) {
  // Everything before the first wait happens before the program is ready for it.
  ProgramRun run(data.Directory(), "down 5\nup 5\ndown 1\nup 1\ndown ESC\nup ESC\nwait 50\n");
  EXPECT_FALSE(run.quit);
  EXPECT_EQ(run.program->screen, Screen::kMenu);
  EXPECT_TRUE(run.machine->Keyboard().BufferEmpty());
  EXPECT_EQ(std::count_if(run.sounds.begin(), run.sounds.end(), IsClick), 0);
}

TEST_F(MenuRunTest, TheTuneStartsAfreshAtEveryEntryIntoTheMenu) {
  // Into the record table and back with a typed key, twice, mid-tune.
  ProgramRun run(data.Directory(),
                 "wait 90\ndown 4\nwait 12\nup 4\nwait 5\ntype x\nwait 60\n"
                 "down 4\nwait 12\nup 4\nwait 5\ntype x\nwait 60\n");
  ASSERT_FALSE(run.sounds.empty());
  EXPECT_TRUE(IsFirstNote(run.sounds.front()));
  int entries = 0;
  for (std::size_t i = 1; i < run.sounds.size(); ++i) {
    if (IsClick(run.sounds[i - 1]) && !IsClick(run.sounds[i])) {
      EXPECT_TRUE(IsFirstNote(run.sounds[i])) << "entry " << i;
      ++entries;
    }
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(MenuRunTest, TheWholeTuneIs71EntriesAndThenRepeats) {
  ProgramRun run(data.Directory(), "wait 400\n");
  ASSERT_GT(run.sounds.size(), 72u);
  std::int64_t steps = 0;
  for (std::size_t i = 0; i < 71; ++i) {
    steps += run.sounds[i].soundSteps + run.sounds[i].silentSteps;
    if (i > 0) {  // no gaps between strings
      EXPECT_EQ(run.sounds[i].startStep, run.sounds[i - 1].startStep +
                                             run.sounds[i - 1].soundSteps +
                                             run.sounds[i - 1].silentSteps);
    }
  }
  EXPECT_EQ(steps, 8719);
  EXPECT_TRUE(IsFirstNote(run.sounds[71]));
}

TEST_F(MenuRunTest, StartingAGameWaitsForTheMusicToDrain) {
  ProgramRun run(data.Directory(), "wait 33\ndown 1\nwait 20\nup 1\nwait 40\n");
  EXPECT_EQ(run.program->screen, Screen::kGame);
  EXPECT_EQ(run.machine->Video().Memory()[0], 0x0F);  // the playfield
  // The click of the pass that saw the key is the menu's last sound: no note follows it.
  const auto lastClick = std::find_if(run.sounds.rbegin(), run.sounds.rend(), IsClick);
  ASSERT_NE(lastClick, run.sounds.rend());
  EXPECT_TRUE(std::none_of(run.sounds.rbegin(), lastClick, [](const host::SpeakerEntry& entry) {
    return entry.silentSteps > 0;  // music notes end with a silent part; the game's tones do not
  }));
  // No music note was still waiting when the game began: the last one started before it.
  const auto lastNote =
      std::find_if(lastClick, run.sounds.rend(),
                   [](const host::SpeakerEntry& entry) { return entry.silentSteps > 0; });
  ASSERT_NE(lastNote, run.sounds.rend());
  EXPECT_LE(lastNote->startStep, lastClick->startStep);
}

}  // namespace
}  // namespace estirpe::shell
