// Gamepads on the SDL back-end, through SDL's virtual joystick: pads plugged in before the
// start and during the run, and the key events their buttons and sticks become.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/sdl/SdlHost.h"
#include "support/Platform.h"
#include "support/VirtualPad.h"

namespace estirpe::host::sdl {
namespace {

using testing::VirtualPad;

// Each input means scan code 100 + its number, unless the test says otherwise.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    estirpe::testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
    estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "dummy");
    // The dummy video driver never gives the window the focus, and SDL keeps pad presses
    // from a program without it.
    estirpe::testing::SetEnvironment("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
  }

  std::unique_ptr<SdlHost> MakeHost() {
    SdlOptions options;
    options.scale = 1;
    options.mute = true;
    auto host = std::make_unique<SdlHost>(options);
    host->SetPadMapping([this](PadInput input) {
      asked.push_back(input);
      const auto special = meaning.find(input);
      if (special != meaning.end()) return special->second;
      return static_cast<std::uint8_t>(100 + static_cast<int>(input));
    });
    return host;
  }

  // The key events that have come in, as "d57 u57" (down and up by scan code).
  static std::string Keys(SdlHost& host) {
    std::string keys;
    for (const Event& event : host.TakeEvents(0)) {
      const auto* key = std::get_if<KeyEvent>(&event);
      if (key == nullptr) continue;
      if (!keys.empty()) keys += ' ';
      keys += key->down ? 'd' : 'u';
      keys += std::to_string(key->scanCode);
    }
    return keys;
  }

  std::map<PadInput, std::uint8_t> meaning;
  std::vector<PadInput> asked;
};

TEST_F(GamepadTest, PadPluggedInBeforeTheStartIsSeen) {
  VirtualPad pad;
  // Its arrival is no longer news: the host has to find it by itself.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  auto host = MakeHost();
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Keys(*host), "d104");
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(Keys(*host), "u104");
}

TEST_F(GamepadTest, PadPluggedInDuringTheRunIsSeenAndLetsGoWhenUnplugged) {
  auto host = MakeHost();
  EXPECT_EQ(Keys(*host), "");
  for (int plug = 0; plug < 2; ++plug) {
    VirtualPad pad;
    EXPECT_EQ(Keys(*host), "") << plug;
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(Keys(*host), "d102") << plug;
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_EQ(Keys(*host), "d101") << plug;
    pad.Unplug();
    const std::string keys = Keys(*host);
    EXPECT_TRUE(keys == "u102 u101" || keys == "u101 u102") << plug << ": " << keys;
  }
}

TEST_F(GamepadTest, EachButtonAndLeverIsItsInput) {
  auto host = MakeHost();
  VirtualPad pad;
  Keys(*host);
  const std::vector<std::pair<SDL_GameControllerButton, PadInput>> buttons = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PadInput::kUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadInput::kDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadInput::kLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadInput::kRight},
      {SDL_CONTROLLER_BUTTON_A, PadInput::kA},
      {SDL_CONTROLLER_BUTTON_B, PadInput::kB},
      {SDL_CONTROLLER_BUTTON_X, PadInput::kX},
      {SDL_CONTROLLER_BUTTON_Y, PadInput::kY},
      {SDL_CONTROLLER_BUTTON_BACK, PadInput::kBack},
      {SDL_CONTROLLER_BUTTON_START, PadInput::kStart},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadInput::kOther},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadInput::kOther},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadInput::kOther},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadInput::kOther},
      {SDL_CONTROLLER_BUTTON_PADDLE1, PadInput::kOther},
  };
  // (The guide button too, but SDL holds back its release for a quarter of a second.)
  for (const auto& [button, input] : buttons) {
    asked.clear();
    pad.Button(button, true);
    const std::string code = std::to_string(100 + static_cast<int>(input));
    EXPECT_EQ(Keys(*host), "d" + code) << button;
    pad.Button(button, false);
    EXPECT_EQ(Keys(*host), "u" + code) << button;
    EXPECT_EQ(asked, std::vector<PadInput>{input}) << button;
  }
  // The triggers are buttons too; the right stick is nothing.
  for (const SDL_GameControllerAxis trigger :
       {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
    pad.Axis(trigger, 32767);
    EXPECT_EQ(Keys(*host), "d110") << trigger;
    pad.Axis(trigger, -32768);  // a virtual trigger's axis spans both halves: this is at rest
    EXPECT_EQ(Keys(*host), "u110") << trigger;
  }
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  EXPECT_EQ(Keys(*host), "");
}

TEST_F(GamepadTest, LeftStickHasADeadZoneAndHysteresis) {
  auto host = MakeHost();
  VirtualPad pad;
  Keys(*host);
  struct Move {
    SDL_GameControllerAxis axis;
    int value;
    const char* keys;
  };
  // Left 102, right 103, up 100, down 101.
  const std::vector<Move> moves = {
      {SDL_CONTROLLER_AXIS_LEFTX, 9000, ""},       // resting off centre
      {SDL_CONTROLLER_AXIS_LEFTX, 16000, ""},      // not yet half way
      {SDL_CONTROLLER_AXIS_LEFTX, 17000, "d103"},  // past half way
      {SDL_CONTROLLER_AXIS_LEFTX, 11000, ""},      // held back a little: still pressed
      {SDL_CONTROLLER_AXIS_LEFTX, 16000, ""},
      {SDL_CONTROLLER_AXIS_LEFTX, 9000, "u103"},  // let go
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, "d102"},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, "u102 d103"},  // straight across
      {SDL_CONTROLLER_AXIS_LEFTY, -23000, "d100"},      // up and right at once
      {SDL_CONTROLLER_AXIS_LEFTX, 0, "u103"},
      {SDL_CONTROLLER_AXIS_LEFTY, 0, "u100"},
      {SDL_CONTROLLER_AXIS_LEFTY, 20000, "d101"},
      {SDL_CONTROLLER_AXIS_LEFTY, -5000, "u101"},
  };
  for (const Move& move : moves) {
    pad.Axis(move.axis, move.value);
    EXPECT_EQ(Keys(*host), move.keys) << move.axis << " at " << move.value;
  }
}

TEST_F(GamepadTest, InputsThatMeanOneKeyHoldItUntilTheLastLetsGo) {
  auto host = MakeHost();
  VirtualPad pad;
  VirtualPad second;
  Keys(*host);
  meaning[PadInput::kA] = 57;
  meaning[PadInput::kX] = 57;
  // The club on A and X of one pad and A of the other.
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  pad.Button(SDL_CONTROLLER_BUTTON_X, true);
  second.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Keys(*host), "d57");
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  second.Button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(Keys(*host), "");
  pad.Button(SDL_CONTROLLER_BUTTON_X, false);
  EXPECT_EQ(Keys(*host), "u57");
  // Left on the d-pad and on the stick: the mapping is asked once, at the first.
  asked.clear();
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  EXPECT_EQ(Keys(*host), "d102");
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(Keys(*host), "");
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(Keys(*host), "u102");
  EXPECT_EQ(asked, std::vector<PadInput>{PadInput::kLeft});
}

TEST_F(GamepadTest, ReleaseLetsGoOfWhatThePressSent) {
  auto host = MakeHost();
  VirtualPad pad;
  Keys(*host);
  meaning[PadInput::kStart] = 2;
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(Keys(*host), "d2");
  // The program has moved on while the button was held.
  meaning[PadInput::kStart] = 59;
  pad.Button(SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_EQ(Keys(*host), "u2");
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(Keys(*host), "d59");
  // A press that means nothing sends nothing, neither down nor up, even if the meaning changes.
  meaning[PadInput::kB] = 0;
  pad.Button(SDL_CONTROLLER_BUTTON_B, true);
  meaning[PadInput::kB] = 28;
  pad.Button(SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_EQ(Keys(*host), "");
}

TEST_F(GamepadTest, APressCutsAWaitShort) {
  auto host = MakeHost();
  VirtualPad pad;
  Keys(*host);
  const auto start = std::chrono::steady_clock::now();
  std::jthread player([&] {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(200));
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  });
  // A pad that has just come is in use: it is looked at every 10 ms, and a press ends the
  // wait long before its deadline (how soon, the key latency bench measures).
  const Cycles stop = host->Wait(0, 600 * kTimerHz);
  player.join();
  EXPECT_LT(stop, 600 * kTimerHz);
  EXPECT_EQ(Keys(*host), "d104");
}

}  // namespace
}  // namespace estirpe::host::sdl
