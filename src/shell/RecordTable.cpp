// The record table of the run: its screen, and how a game's score enters it.

#include <string>
#include <utility>

#include "shell/Routines.h"

namespace estirpe::shell {

namespace {

constexpr int kWhite = 15;
constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 15;  // the text background shows it as light grey (7)
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kYellow = 14;

constexpr int kPlaces = 6;
constexpr int kBoxColumn = 12;
constexpr int kScoreEnd = 29;  // the column where every score ends
constexpr const char* kNoName = "KRAMUNE";

// A blank or a minus sign, then the digits.
std::string ScoreText(std::int16_t score) {
  const int value = score;
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -value : value);
  return text;
}

}  // namespace

Screen RecordTableScreen(Program& program) {
  platform::Video& video = program.machine.Video();
  RecordTable& records = program.records;
  video.SetTextMode(40);
  video.SetTextColors(kWhite, kBlack);
  video.ClearScreen();

  video.SetTextColors(kBlue, kLightGrey);
  video.Locate(6, kBoxColumn);
  video.Print(" TABLA DE RECORDS ");
  video.Locate(5, kBoxColumn);
  video.Print(std::string(18, ' '));
  video.Locate(7, kBoxColumn);
  video.Print(std::string(18, ' '));

  for (int i = 1; i <= kPlaces; ++i) {
    const auto place = static_cast<std::size_t>(i);
    const int row = 9 + 2 * i;
    const std::string score = ScoreText(records.recordScore.at(place));
    video.SetTextColors(kLightGreen, kBlack);
    video.Locate(row, 11);
    video.PrintNumber(i);
    video.Print("- ");
    std::string& name = records.recordName.at(place);
    if (name.empty()) name = kNoName;
    video.SetTextForeground(kYellow);
    video.Print(name);
    video.SetTextForeground(kLightCyan);
    video.Locate(row, kScoreEnd + 1 - static_cast<int>(score.size()));
    video.Print(score);
  }

  WaitForKeyPress(program);
  return Screen::kMenu;
}

bool CarryIntoTable(RecordTable& records, std::int16_t& score, std::string& name) {
  bool entered = false;
  // Whatever is carried past the last place drops out of the table.
  for (std::size_t i = 1; i <= kPlaces; ++i) {
    if (records.recordScore.at(i) < score) {
      std::swap(records.recordScore.at(i), score);
      std::swap(records.recordName.at(i), name);
      entered = true;
    }
  }
  return entered;
}

void InsertRecord(Program& program) {
  const RecordEntry entry{program.game.score, program.playerName};
  const bool entered = CarryIntoTable(program.records, program.game.score, program.playerName);
  if (entered && program.recordEntered) program.recordEntered(entry);
}

}  // namespace estirpe::shell
