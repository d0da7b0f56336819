// Closing the window ends the program from any wait, promptly: the program runs on the SDL
// back-end (dummy video and audio drivers), keys put it into one kind of wait, and another
// thread closes the window as the player would.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/EndOfGame.h"
#include "host/sdl/SdlHost.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/ScreenText.h"
#include "shell/Program.h"
#include "shell/Routines.h"
#include "support/Platform.h"
#include "support/SdlEvents.h"

namespace estirpe {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPromptly{200};

struct Press {
  milliseconds at;  // after the program starts
  SDL_Scancode key;
  bool down;
};

// One kind of wait: how to get the program into it, and how to tell that it was there.
struct Wait {
  const char* name;
  std::function<void(shell::Program&)> run;
  std::vector<Press> presses;
  milliseconds closeAt;
  std::function<bool(shell::Program&)> waiting;
};

// The menu reads its keys once per music string and the game once per frame: a key is held
// long enough to be seen.
std::vector<Press> Hold(milliseconds at, milliseconds held, SDL_Scancode key) {
  return {{at, key, true}, {at + held, key, false}};
}

constexpr milliseconds kOneMusicString{800};

bool TypedKeysWanted(const shell::Program& program) {
  return program.machine.Keyboard().Vector() == platform::kBiosKeyboardHandler;
}

bool Shows(shell::Program& program, const std::string& text) {
  return platform::ScreenText(program.machine.Video()).find(text) != std::string::npos;
}

// Long notes, so that the queue stays full for many seconds.
void QueueLongTones(platform::Machine& machine, int count) {
  for (int i = 0; i < count; ++i) machine.Tone(440.0, 100.0);
}

std::vector<Wait> Waits() {
  const auto run = [](shell::Program& program) { shell::Run(program); };
  std::vector<Wait> waits;
  waits.push_back({"Menu", run, {}, milliseconds(700), [](shell::Program& program) {
                     return program.screen == shell::Screen::kMenu &&
                            !program.shell.musicString.empty();
                   }});
  waits.push_back({"KeyRedefinition", run, Hold(milliseconds(300), kOneMusicString, SDL_SCANCODE_2),
                   milliseconds(1500), [](shell::Program& program) {
                     return program.screen == shell::Screen::kRedefine;
                   }});
  waits.push_back({"Instructions", run, Hold(milliseconds(300), kOneMusicString, SDL_SCANCODE_3),
                   milliseconds(1500), [](shell::Program& program) {
                     return program.screen == shell::Screen::kInstructions;
                   }});
  std::vector<Press> pause = Hold(milliseconds(300), kOneMusicString, SDL_SCANCODE_1);
  for (const Press& press : Hold(milliseconds(2500), milliseconds(200), SDL_SCANCODE_F1)) {
    pause.push_back(press);
  }
  waits.push_back({"Pause", run, pause, milliseconds(3100), [](shell::Program& program) {
                     return program.screen == shell::Screen::kGame && TypedKeysWanted(program);
                   }});
  waits.push_back({"LineInput",
                   [](shell::Program& program) {
                     shell::Startup(program);
                     program.machine.Video().SetGraphicsMode();
                     program.game.score = 30000;
                     game::EndOfGame(program);
                   },
                   {},
                   milliseconds(500),
                   [](shell::Program& program) {
                     return TypedKeysWanted(program) && Shows(program, "INTRODUCE TU NOMBRE");
                   }});
  waits.push_back({"ToneQueueFull",
                   [](shell::Program& program) {
                     QueueLongTones(program.machine, 40);
                     program.machine.Tone(880.0, 1.0);
                   },
                   {},
                   milliseconds(400),
                   [](shell::Program& program) { return program.machine.QueuedNotes() >= 30; }});
  waits.push_back({"MusicString",
                   [](shell::Program& program) { program.machine.Play("T32O2C1C1C1C1"); },
                   {},
                   milliseconds(400),
                   [](shell::Program& program) { return program.machine.QueuedNotes() > 0; }});
  waits.push_back({"MusicDrain",
                   [](shell::Program& program) {
                     QueueLongTones(program.machine, 5);
                     shell::WaitMusicDrained(program);
                   },
                   {},
                   milliseconds(400),
                   [](shell::Program& program) { return program.machine.QueuedNotes() > 0; }});
  return waits;
}

void PrintTo(const Wait& wait, std::ostream* out) {
  *out << wait.name;
}

class WindowCloseTest : public ::testing::TestWithParam<Wait> {
 protected:
  // No display and no sound card in CI; SDL reads these when it starts.
  WindowCloseTest() {
    estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
    estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "dummy");
  }
};

TEST_P(WindowCloseTest, EndsTheProgramWithin200Ms) {
  const Wait& wait = GetParam();
  host::sdl::SdlOptions options;
  options.scale = 1;
  auto sdl = std::make_unique<host::sdl::SdlHost>(options);
  platform::Machine machine(*sdl, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);

  std::atomic<Clock::time_point> closedAt{Clock::time_point::max()};
  const Clock::time_point start = Clock::now();
  std::jthread player([&] {
    for (const Press& press : wait.presses) {
      std::this_thread::sleep_until(start + press.at);
      testing::PushKey(press.key, press.down);
    }
    std::this_thread::sleep_until(start + wait.closeAt);
    closedAt = Clock::now();
    testing::PushQuit();
  });
  bool closed = false;
  try {
    wait.run(program);
  } catch (const host::WindowClosed&) {
    closed = true;
  }
  const Clock::time_point waitEnded = Clock::now();
  player.join();
  ASSERT_TRUE(closed) << "the wait ended before the window was closed";
  EXPECT_TRUE(wait.waiting(program)) << "the program was not in the wait when closed";
  // Then the window, the renderer and the sound device go, as at the end of main.
  const Clock::time_point closing = Clock::now();
  sdl.reset();
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      (waitEnded - closedAt.load()) + (Clock::now() - closing));
  std::cout << wait.name << ": ended " << took.count() / 1000.0 << " ms after the close\n";
  EXPECT_LT(took, kPromptly);
  RecordProperty("microseconds", static_cast<int>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(Waits, WindowCloseTest, ::testing::ValuesIn(Waits()),
                         [](const ::testing::TestParamInfo<Wait>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace estirpe
