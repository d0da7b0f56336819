// A game played with a gamepad alone, on the SDL back-end with the program's own mapping: the
// pad is plugged in once the program runs; A on the menu plays, the d-pad walks, Start pauses,
// another button goes on and Back quits.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/PadMapping.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "support/Platform.h"
#include "support/StagedPlayer.h"
#include "support/VirtualPad.h"
#include "support/WaitKinds.h"

namespace estirpe {
namespace {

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

// A pad button pressed or let go once the program is where `when` says, some ticks on.
testing::Stage Button(testing::VirtualPad& pad, SDL_GameControllerButton button, bool down,
                      std::function<bool(const shell::Program&)> when, std::int64_t afterTicks) {
  return {std::move(when), afterTicks, [&pad, button, down] { pad.Button(button, down); }};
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
  testing::VirtualPad pad;
  // The menu reads its keys once per music string, the game once a frame: each press is held
  // until the program has taken it.
  const auto game = testing::On(shell::Screen::kGame);
  const auto keyTable = [](const shell::Program& program) {
    return program.screen == shell::Screen::kGame && !testing::TypedKeysWanted(program);
  };
  testing::StagedPlayer player(
      *sdl, {Button(pad, SDL_CONTROLLER_BUTTON_A, true, testing::MenuPlaying, 0),
             Button(pad, SDL_CONTROLLER_BUTTON_A, false, game, 0),
             Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, game, 20),
             Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, game, 15),
             Button(pad, SDL_CONTROLLER_BUTTON_START, true, game, 5),
             Button(pad, SDL_CONTROLLER_BUTTON_START, false, game, 4),
             Button(pad, SDL_CONTROLLER_BUTTON_B, true, testing::TypedKeysWanted, 5),
             Button(pad, SDL_CONTROLLER_BUTTON_B, false, {}, 2),
             Button(pad, SDL_CONTROLLER_BUTTON_BACK, true, keyTable, 5),
             Button(pad, SDL_CONTROLLER_BUTTON_BACK, false, {}, 5),
             // Should Back not have quit, the window is closed and the test fails.
             testing::Close({}, 100)});
  platform::Machine machine(player, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);
  player.program = &program;
  std::vector<Meaning> meanings;
  const host::PadMapping mapping = app::PadMappingFor(program);
  sdl->SetPadMapping([&](host::PadInput input) {
    const std::uint8_t code = mapping(input);
    const app::PadContext context = app::ContextOf(program);
    meanings.push_back({context.screen, context.keyTable, input, code});
    return code;
  });
  bool closed = false;
  try {
    shell::Run(program);
  } catch (const host::WindowClosed&) {
    closed = true;
  }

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
