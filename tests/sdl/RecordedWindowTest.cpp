// A game played in the window, with keys pushed into SDL as a player's would come, each once
// the game has got to its moment, is recorded and then replayed, headless on the virtual clock and
// in the window while other keys are pressed: every checksum matches and each replay ends in the
// very state the window ended in.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "host/headless/HeadlessHost.h"
#include "host/record/RecordingHost.h"
#include "host/record/ReplayHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/StateChecksum.h"
#include "shell/StateReport.h"
#include "support/Platform.h"
#include "support/SdlEvents.h"
#include "support/StagedPlayer.h"
#include "support/WaitKinds.h"

namespace estirpe {
namespace {

using std::chrono::milliseconds;
constexpr std::uint64_t kSeed = 5;

// Into a game from the menu, a walk with the club swinging, and the window closed while the
// game has ended or is about to. Each step a number of the game's ticks after the one before.
std::vector<testing::Stage> Play() {
  using testing::Press;
  using testing::Release;
  const auto game = testing::On(shell::Screen::kGame);
  return {Press(SDL_SCANCODE_1, testing::MenuPlaying),
          Release(SDL_SCANCODE_1, game),
          Press(SDL_SCANCODE_P, game, 5),
          Press(SDL_SCANCODE_A, game, 5),
          Release(SDL_SCANCODE_A, game, 7),
          Press(SDL_SCANCODE_SPACE, game, 4),
          Release(SDL_SCANCODE_SPACE, game, 1),
          Release(SDL_SCANCODE_P, game, 4),
          Press(SDL_SCANCODE_O, game, 1),
          Press(SDL_SCANCODE_Q, game, 10),
          Release(SDL_SCANCODE_Q, game, 5),
          Release(SDL_SCANCODE_O, game, 7),
          Press(SDL_SCANCODE_SPACE, game, 2),
          Release(SDL_SCANCODE_SPACE, game, 1),
          testing::Close({}, 21)};
}
constexpr int kKeySteps = 14;

TEST(RecordedWindow, AGamePlayedInTheWindowReplaysExactlyHeadlessAndInTheWindow) {
  estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
  estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "dummy");
  std::stringstream file;
  host::record::RecordingWriter writer(file, "the recording");
  writer.WriteHeader({"test", {{"T1.CMP", 0}}, kSeed, {}});

  std::string windowState;
  {
    host::sdl::SdlOptions options;
    options.scale = 1;
    options.mute = true;
    host::sdl::SdlHost sdl(options);
    const shell::Program* program = nullptr;
    host::record::RecordingHost recording(sdl, writer,
                                          [&] { return shell::StateChecksum(*program); });
    testing::StagedPlayer player(recording, Play());
    platform::Machine machine(player, {ESTIRPE_BUILT_DATA, kSeed});
    shell::Program window(machine);
    program = &window;
    player.program = &window;
    EXPECT_THROW(shell::Run(window), host::WindowClosed);
    recording.End(machine.Now(), host::record::Ending::kClosed);
    windowState = shell::StateJson(window);
    EXPECT_NE(window.game.playerCol, 0) << "the game never started";
  }

  const host::record::Recording recording = host::record::ReadRecording(file, "the recording");
  ASSERT_TRUE(recording.Complete());
  int keys = 0;
  int checksums = 0;
  for (const auto& record : recording.Records()) {
    keys += record.kind == host::record::Record::Kind::kEvent;
    checksums += record.kind == host::record::Record::Kind::kChecksum;
    EXPECT_NE(record.kind, host::record::Record::Kind::kStop) << "line " << record.line;
  }
  EXPECT_GE(keys, kKeySteps);
  EXPECT_GE(checksums, 5);

  host::headless::HeadlessHost clock({}, {}, false);
  const shell::Program* program = nullptr;
  host::record::ReplayHost replay(clock, recording, [&] { return shell::StateChecksum(*program); });
  platform::Machine machine(replay, {ESTIRPE_BUILT_DATA, kSeed});
  shell::Program replayed(machine);
  program = &replayed;
  EXPECT_THROW(shell::Run(replayed), host::record::ReplayEnded);
  EXPECT_EQ(replay.Conclude(machine.Now(), false).rfind("replay matches at tick ", 0), 0u);
  EXPECT_EQ(shell::StateJson(replayed), windowState);

  // Replayed in the window at real speed, while someone presses keys of their own: they do
  // not reach the game.
  host::sdl::SdlOptions options;
  options.scale = 1;
  options.mute = true;
  host::sdl::SdlHost sdl(options);
  const shell::Program* watched = nullptr;
  host::record::ReplayHost windowReplay(sdl, recording,
                                        [&] { return shell::StateChecksum(*watched); });
  platform::Machine windowMachine(windowReplay, {ESTIRPE_BUILT_DATA, kSeed});
  shell::Program window(windowMachine);
  watched = &window;
  std::jthread meddler([] {
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(milliseconds(200));
      testing::PushKey(i % 2 == 0 ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_Q, i % 4 < 2);
    }
  });
  EXPECT_THROW(shell::Run(window), host::record::ReplayEnded);
  EXPECT_EQ(windowReplay.Conclude(windowMachine.Now(), false).rfind("replay matches at tick ", 0),
            0u);
  EXPECT_EQ(shell::StateJson(window), windowState);
}

}  // namespace
}  // namespace estirpe
