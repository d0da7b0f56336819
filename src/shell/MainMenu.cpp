#include "graphics/BankMap.h"
#include "graphics/ShowScreenFile.h"
#include "input/Teclado.h"
#include "shell/Routines.h"

namespace estirpe::shell {

namespace {

// Scan codes of the menu's choices: the digit keys 1 to 5 of the main row, and Esc.
constexpr std::int16_t kPlayKey = 2;
constexpr std::int16_t kRedefineKey = 3;
constexpr std::int16_t kInstructionsKey = 4;
constexpr std::int16_t kRecordsKey = 5;
constexpr std::int16_t kQuitKey = 6;
constexpr std::int16_t kEscKey = 1;
constexpr std::int16_t kNoKey = 128;

constexpr double kClickHz = 900;
constexpr double kClickTicks = 0.1;

}  // namespace

void ShowTitle(Program& program) {
  program.shell.screenName = "T2";
  graphics::ShowScreenFile(program.machine, program.shell.screenName);
  program.machine.Video().SetGraphicsBackground(0);
}

Screen MainMenu(Program& program) {
  platform::Machine& machine = program.machine;
  platform::Video& video = machine.Video();
  MusicRestart(program);
  video.SetGraphicsMode();
  video.SetPalette(1);
  video.KeyLegendOff();
  video.ClearScreen();
  ShowTitle(program);
  // Palette 1 with intensified colours: light cyan, light magenta and white.
  machine.WriteColorSelect(static_cast<std::uint8_t>(machine.ReadColorSelect() | 0x30));
  for (;;) {
    input::TECLADO(machine, input::kFirstHeldKey);
    program.shell.menuKey = machine.Bank()[graphics::kFirstHeldKey];
    const std::int16_t menuKey = program.shell.menuKey;
    if (menuKey < kNoKey) machine.Tone(kClickHz, kClickTicks);
    if (menuKey == kPlayKey) {
      WaitMusicDrained(program);
      return Screen::kGame;
    }
    if (menuKey == kRedefineKey) return Screen::kRedefine;
    if (menuKey == kInstructionsKey) return Screen::kInstructions;
    if (menuKey == kRecordsKey) return Screen::kRecords;
    if (menuKey == kQuitKey || menuKey == kEscKey) return Screen::kQuit;
    if (machine.QueuedNotes() < 3) MusicRefill(program);
  }
}

}  // namespace estirpe::shell
