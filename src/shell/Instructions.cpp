// The instructions screen: a title bar and the instruction lines, centred, each paragraph in
// a colour of its own.

#include <string>

#include "shell/Routines.h"

namespace estirpe::shell {

namespace {

constexpr int kWhite = 15;
constexpr int kBlack = 0;
constexpr int kRed = 12;  // the text background shows it as red (4)
constexpr int kYellow = 14;
constexpr int kFirstRandomColour = 10;
constexpr int kRandomColours = 6;

}  // namespace

int InstructionColumn(std::string_view line) {
  // (41 - L) / 2 to the nearest whole number, a half going to the even neighbour.
  const int twice = 41 - static_cast<int>(line.size());
  if (twice < 2) return 1;
  int column = twice / 2;
  if (twice % 2 != 0 && column % 2 != 0) ++column;
  return column;
}

Screen Instructions(Program& program) {
  platform::Machine& machine = program.machine;
  platform::Video& video = machine.Video();
  video.SetTextMode(40);
  video.SetTextColors(kWhite, kBlack);
  video.ClearScreen();

  video.SetTextColors(kWhite, kRed);
  video.Locate(1, 1);
  video.Print(std::string(40, ' '));
  video.NewLine();
  video.SetTextBackground(kBlack);
  video.Locate(1, 12);
  video.Print(" INSTRUCCIONES ");
  video.NewLine();

  video.Locate(3, 1);
  video.SetTextColors(kYellow, kBlack);
  program.data.Restore(kInstructionsItem);
  for (;;) {
    const std::string_view line = program.data.Read();
    if (line == "*") break;
    video.Print(std::string(static_cast<std::size_t>(InstructionColumn(line) - 1), ' '));
    video.Print(line);
    video.NewLine();
    if (line.empty()) {
      video.SetTextForeground(kFirstRandomColour +
                              static_cast<int>(machine.Rnd() * kRandomColours));
    }
  }

  WaitForKeyPress(program);
  return Screen::kMenu;
}

}  // namespace estirpe::shell
