// Closing the window ends the program from any wait: the program runs on the SDL back-end
// (dummy video and audio drivers), a player takes it into one kind of wait, and closes the
// window there. How long the close takes in real time is bench/WindowClose.cpp's to measure.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "support/Platform.h"
#include "support/StagedPlayer.h"
#include "support/WaitKinds.h"

namespace estirpe {
namespace {

using testing::WaitKind;

class WindowCloseTest : public ::testing::TestWithParam<WaitKind> {
 protected:
  // No display and no sound card in CI; SDL reads these when it starts.
  WindowCloseTest() {
    estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
    estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "dummy");
  }
};

TEST_P(WindowCloseTest, EndsTheProgramAtTheMomentOfTheClose) {
  const WaitKind& wait = GetParam();
  host::sdl::SdlOptions options;
  options.scale = 1;
  auto sdl = std::make_unique<host::sdl::SdlHost>(options);
  testing::StagedPlayer player(*sdl, wait.steps);
  platform::Machine machine(player, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);
  player.program = &program;

  bool closed = false;
  try {
    wait.run(program);
  } catch (const host::WindowClosed&) {
    closed = true;
  }
  ASSERT_TRUE(closed) << "the wait ended before the window was closed";
  ASSERT_TRUE(player.Done());
  // No wait ran on once the close had come in: the PC's clock stands where it was closed.
  EXPECT_EQ(machine.Now(), player.ClosedAt());
  EXPECT_TRUE(wait.waiting(program)) << "the program was not in the wait when closed";
  // Then the window, the renderer and the sound device go, as at the end of main.
  sdl.reset();
}

INSTANTIATE_TEST_SUITE_P(Waits, WindowCloseTest, ::testing::ValuesIn(testing::WaitKinds()),
                         [](const ::testing::TestParamInfo<WaitKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace estirpe
