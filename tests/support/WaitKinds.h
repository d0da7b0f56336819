#pragma once
// The kinds of wait the program can be in on a real-time back-end, each with the way into it
// (what runs, and the steps a player takes as the program gets there) and how to tell that the
// program is in it. The window-close test and its bench both close the window from each.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/EndOfGame.h"
#include "platform/Keyboard.h"
#include "platform/Machine.h"
#include "platform/ScreenText.h"
#include "shell/Program.h"
#include "shell/Routines.h"
#include "support/StagedPlayer.h"

namespace estirpe::testing {

struct WaitKind {
  const char* name;
  std::function<void(shell::Program&)> run;
  // The keys pressed on the way in; the window is closed once the last is taken and the
  // program is in the wait.
  std::vector<Stage> steps;
  std::function<bool(const shell::Program&)> waiting;
};

// A test's name for the wait, as the test runner shows it.
inline void PrintTo(const WaitKind& wait, std::ostream* out) {
  *out << wait.name;
}

inline bool TypedKeysWanted(const shell::Program& program) {
  return program.machine.Keyboard().Vector() == platform::kBiosKeyboardHandler;
}

inline bool Shows(const shell::Program& program, const std::string& text) {
  return platform::ScreenText(program.machine.Video()).find(text) != std::string::npos;
}

// The menu, its music playing: where it reads its keys.
inline bool MenuPlaying(const shell::Program& program) {
  return program.screen == shell::Screen::kMenu && !program.shell.musicString.empty();
}

inline std::function<bool(const shell::Program&)> On(shell::Screen screen) {
  return [screen](const shell::Program& program) { return program.screen == screen; };
}

// Long notes, so that the queue stays full for many seconds.
inline void QueueLongTones(platform::Machine& machine, int count) {
  for (int i = 0; i < count; ++i) machine.Tone(440.0, 100.0);
}

inline std::vector<WaitKind> WaitKinds() {
  const auto run = [](shell::Program& program) { shell::Run(program); };
  // A menu choice: held until the menu, which reads its keys once per music string, has gone.
  const auto choose = [](SDL_Scancode key, shell::Screen screen) {
    return std::vector<Stage>{Press(key, MenuPlaying), Release(key, On(screen))};
  };
  std::vector<WaitKind> waits;
  waits.push_back({"Menu", run, {}, MenuPlaying});
  waits.push_back({"KeyRedefinition", run, choose(SDL_SCANCODE_2, shell::Screen::kRedefine),
                   On(shell::Screen::kRedefine)});
  waits.push_back({"Instructions", run, choose(SDL_SCANCODE_3, shell::Screen::kInstructions),
                   On(shell::Screen::kInstructions)});
  std::vector<Stage> pause = choose(SDL_SCANCODE_1, shell::Screen::kGame);
  // A few frames into the game, the pause key, held for a few more; the pause waits for it to
  // be let go before it waits for a typed key.
  pause.push_back(Press(SDL_SCANCODE_F1, On(shell::Screen::kGame), 20));
  pause.push_back(Release(SDL_SCANCODE_F1, On(shell::Screen::kGame), 4));
  waits.push_back({"Pause", run, pause, [](const shell::Program& program) {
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
                   [](const shell::Program& program) {
                     return TypedKeysWanted(program) && Shows(program, "INTRODUCE TU NOMBRE");
                   }});
  // The speaker's count is taken by polling the PC, which a player may not do from inside its
  // waits: these close a few ticks in, when the queue has long been full, and the test looks at
  // the count once the run has ended.
  const std::vector<Stage> aFewTicksIn = {Close({}, 3)};
  waits.push_back(
      {"ToneQueueFull",
       [](shell::Program& program) {
         QueueLongTones(program.machine, 40);
         program.machine.Tone(880.0, 1.0);
       },
       aFewTicksIn,
       [](const shell::Program& program) { return program.machine.QueuedNotes() >= 30; }});
  waits.push_back(
      {"MusicString", [](shell::Program& program) { program.machine.Play("T32O2C1C1C1C1"); },
       aFewTicksIn,
       [](const shell::Program& program) { return program.machine.QueuedNotes() > 0; }});
  waits.push_back(
      {"MusicDrain",
       [](shell::Program& program) {
         QueueLongTones(program.machine, 5);
         shell::WaitMusicDrained(program);
       },
       aFewTicksIn,
       [](const shell::Program& program) { return program.machine.QueuedNotes() > 0; }});
  // The window closes once the program is in the wait, a few ticks in.
  for (WaitKind& wait : waits) {
    if (wait.steps.empty() || wait.steps.back().act) wait.steps.push_back(Close(wait.waiting, 3));
  }
  return waits;
}

}  // namespace estirpe::testing
