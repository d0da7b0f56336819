// A game played with a gamepad alone, on the SDL back-end with the program's own mapping: the
// pad is plugged in once the program runs; A on the menu plays, the d-pad walks, Start pauses,
// another button goes on and Back quits.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "app/PadMapping.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "support/Platform.h"
#include "support/SdlEvents.h"
#include "support/VirtualPad.h"

namespace estirpe {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Press {
  milliseconds at;  // after the program starts
  SDL_GameControllerButton button;
  bool down;
};

// What a press meant, and where the program was when it came.
struct Meaning {
  shell::Screen screen;
  bool keyTable;
  host::PadInput input;
  std::uint8_t code;
  bool operator==(const Meaning&) const = default;
};

void PrintTo(const Meaning& m, std::ostream* out) {
  *out << shell::ScreenName(m.screen) << (m.keyTable ? " table " : " typed ")
       << static_cast<int>(m.input) << " -> " << static_cast<int>(m.code);
}

std::vector<Press> Hold(milliseconds at, milliseconds held, SDL_GameControllerButton button) {
  return {{at, button, true}, {at + held, button, false}};
}

TEST(PadPlayTest, PlaysPausesAndQuitsWithThePadAlone) {
  estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
  estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "dummy");
  // The dummy video driver never gives the window the focus, and SDL keeps pad presses from
  // a program without it.
  estirpe::testing::SetEnvironment("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
  host::sdl::SdlOptions options;
  options.scale = 1;
  auto sdl = std::make_unique<host::sdl::SdlHost>(options);
  platform::Machine machine(*sdl, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);
  std::vector<Meaning> meanings;
  const host::PadMapping mapping = app::PadMappingFor(program);
  sdl->SetPadMapping([&](host::PadInput input) {
    const std::uint8_t code = mapping(input);
    const app::PadContext context = app::ContextOf(program);
    meanings.push_back({context.screen, context.keyTable, input, code});
    return code;
  });
  testing::VirtualPad pad;

  // The menu reads its keys once per music string, the game once a frame.
  std::vector<Press> presses;
  for (const auto& hold :
       {Hold(milliseconds(300), milliseconds(800), SDL_CONTROLLER_BUTTON_A),
        Hold(milliseconds(2500), milliseconds(800), SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
        Hold(milliseconds(3500), milliseconds(200), SDL_CONTROLLER_BUTTON_START),
        Hold(milliseconds(4200), milliseconds(100), SDL_CONTROLLER_BUTTON_B),
        Hold(milliseconds(4700), milliseconds(300), SDL_CONTROLLER_BUTTON_BACK)}) {
    presses.insert(presses.end(), hold.begin(), hold.end());
  }
  const Clock::time_point start = Clock::now();
  std::jthread player([&](const std::stop_token& stop) {
    for (const Press& press : presses) {
      std::this_thread::sleep_until(start + press.at);
      pad.Button(press.button, press.down);
    }
    // Should Back not have quit, the window is closed and the test fails.
    while (!stop.stop_requested() && Clock::now() < start + milliseconds(9000)) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    if (stop.stop_requested()) return;
    testing::PushQuit();
  });
  bool closed = false;
  try {
    shell::Run(program);
  } catch (const host::WindowClosed&) {
    closed = true;
  }
  player.request_stop();
  player.join();

  EXPECT_FALSE(closed) << "Back did not quit";
  EXPECT_EQ(program.screen, shell::Screen::kGame);
  EXPECT_GT(program.game.playerCol, 20) << "the d-pad did not walk";
  using enum shell::Screen;
  using host::PadInput;
  const std::vector<Meaning> expected = {
      {kMenu, true, PadInput::kA, 2},       // the 1 key: play
      {kGame, true, PadInput::kRight, 25},  // P
      {kGame, true, PadInput::kStart, 59},  // F1: pause
      {kGame, false, PadInput::kB, 28},     // any key goes on
      {kGame, true, PadInput::kBack, 1},    // Esc: quit
  };
  EXPECT_EQ(meanings, expected);
}

}  // namespace
}  // namespace estirpe
