#include "game/EndOfGame.h"

#include <string>

#include "input/Teclado.h"
#include "shell/Routines.h"

namespace estirpe::game {

namespace {

constexpr int kBlue = 1;
constexpr int kResultColour = 1;
constexpr int kNameColour = 2;
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kLastPlace = 6;

}  // namespace

shell::Screen EndOfGame(shell::Program& program) {
  platform::Machine& machine = program.machine;
  platform::Video& video = machine.Video();
  // The background colour also turns the intensified colours off.
  video.SetGraphicsBackground(kBlue);
  video.SetGraphicsTextColor(kResultColour);
  video.ClearScreen();
  video.Locate(8, 19);
  video.Print("FIN");
  video.NewLine();
  video.Locate(12, 14);
  video.Print("PUNTOS: ");
  video.PrintNumber(program.game.score);
  video.NewLine();

  if (program.records.recordScore.at(kLastPlace) < program.game.score) {
    video.Locate(14, 11);
    video.Print("!!! NUEVO RECORD !!!");
    video.NewLine();
    // The name is typed through the system's own keyboard handler and its line input.
    input::TECLADO(machine, input::kRemoveHandler);
    program.playerName.clear();
    video.SetGraphicsTextColor(kNameColour);
    video.Locate(16, 5);
    program.playerName = machine.LineInput("INTRODUCE TU NOMBRE: ");
    video.Locate(16, 1);
    video.Print(std::string(40 + program.playerName.size(), ' '));
    if (program.playerName.size() > kNameLength) program.playerName.resize(kNameLength);
    while (!machine.ReadKey().empty()) {
    }
    input::TECLADO(machine, input::kInstallHandler);
  }

  shell::WaitForKeyPress(program);
  shell::InsertRecord(program);
  return shell::Screen::kMenu;
}

}  // namespace estirpe::game
