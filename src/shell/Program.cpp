#include "shell/Program.h"

#include "game/EndOfGame.h"
#include "game/Game.h"
#include "shell/Routines.h"

namespace estirpe::shell {

const char* ScreenName(Screen screen) {
  switch (screen) {
    case Screen::kMenu:
      return "menu";
    case Screen::kRedefine:
      return "redefine";
    case Screen::kInstructions:
      return "instructions";
    case Screen::kRecords:
      return "records";
    case Screen::kGame:
      return "game";
    case Screen::kEnd:
      return "end";
    case Screen::kQuit:
      return "quit";
  }
  return "menu";
}

namespace {

Screen Enter(Program& program, Screen screen) {
  switch (screen) {
    case Screen::kMenu:
      return MainMenu(program);
    case Screen::kRedefine:
      return KeyRedefinition(program);
    case Screen::kInstructions:
      return Instructions(program);
    case Screen::kRecords:
      return RecordTableScreen(program);
    case Screen::kEnd:
      return game::EndOfGame(program);
    case Screen::kGame:
      return game::NewGame(program);
    case Screen::kQuit:
      break;
  }
  return Screen::kQuit;
}

}  // namespace

void Run(Program& program) {
  Startup(program);
  Screen next = Screen::kMenu;
  while (next != Screen::kQuit) {
    program.screen = next;
    next = Enter(program, next);
  }
  QuitProgram(program);
}

}  // namespace estirpe::shell
