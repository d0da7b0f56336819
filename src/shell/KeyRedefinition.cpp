// The key redefinition screen: the player gives a key to each of up, down, left, right and
// the club, one after the other. The pause key keeps its key.

#include <string>

#include "graphics/BankMap.h"
#include "input/Teclado.h"
#include "shell/Routines.h"

namespace estirpe::shell {

namespace {

constexpr std::uint8_t kNoKey = 128;
constexpr std::uint8_t kEscKey = 1;

constexpr int kWhite = 15;
constexpr int kBlue = 1;
constexpr int kBlack = 0;
constexpr int kLightGreen = 10;
constexpr int kLightMagenta = 13;
constexpr int kBlinkingLightRed = 28;
constexpr int kYellow = 14;

constexpr int kBoxColumn = 8;
constexpr int kKeyNameEnd = 32;  // the column where the "?" and the key names end
constexpr int kMessageRow = 24;

// Reads items from `first` on, `count` of them, and keeps the last one read; reading none
// leaves the name empty.
std::string ReadNth(DataTable& data, std::size_t first, int count) {
  data.Restore(first);
  std::string item;
  for (int n = 0; n < count; ++n) item = data.Read();
  return item;
}

// Waits until exactly one key is held, it is not Esc and no earlier action has it. Esc is
// refused out loud.
std::uint8_t PollForKey(Program& program, int action) {
  platform::Machine& machine = program.machine;
  platform::Video& video = machine.Video();
  const platform::Memory& bank = machine.Bank();
  for (;;) {
    input::TECLADO(machine, input::kCountHeldKeys);
    if (bank[graphics::kHeldKeyCount] != 1) continue;
    input::TECLADO(machine, input::kFirstHeldKey);
    const std::uint8_t key = bank[graphics::kFirstHeldKey];
    if (key == kNoKey) continue;
    bool taken = false;
    for (int earlier = 1; earlier < action; ++earlier) {
      if (program.shell.keyAddr.at(static_cast<std::size_t>(earlier)) == key) taken = true;
    }
    if (taken) continue;
    if (key == kEscKey) {
      video.SetTextForeground(kLightGreen);
      video.Locate(kMessageRow, 4);
      video.Print("\xAD\xAD\xADTECLA RESERVADA !!!. (ESC=FIN)");  // three inverted "!"
      machine.Tone(400, 1);
      machine.Delay(1);
      video.Locate(kMessageRow, 1);
      video.Print(std::string(38, ' '));
      continue;
    }
    return key;
  }
}

}  // namespace

Screen KeyRedefinition(Program& program) {
  platform::Machine& machine = program.machine;
  platform::Video& video = machine.Video();
  video.SetTextMode(40);
  video.ClearScreen();

  video.SetTextColors(kWhite, kBlue);
  video.Locate(6, kBoxColumn);
  video.Print(std::string(25, ' '));
  video.Locate(7, kBoxColumn);
  video.Print("    REDEFINIR TECLADO    ");
  video.Locate(8, kBoxColumn);
  video.Print(std::string(25, ' '));

  WaitForAllKeysReleased(program);
  machine.Delay(0.5);

  program.data.Restore(kRedefineCountItem);
  const int actions = program.data.ReadNumber();
  for (int i = 1; i <= actions; ++i) {
    const int row = 9 + 2 * i;
    const std::string action = ReadNth(program.data, kRedefineCountItem, i + 1);
    video.SetTextColors(kLightMagenta, kBlack);
    video.Locate(row, kBoxColumn);
    video.Print(action);
    video.SetTextForeground(kBlinkingLightRed);
    video.Locate(row, kKeyNameEnd);
    video.Print("?");

    const std::uint8_t key = PollForKey(program, i);
    machine.Tone(600, 0.1);
    program.shell.keyAddr.at(static_cast<std::size_t>(i)) = key;

    // The name covers the "?", which stays only when the key has no name.
    const std::string name = ReadNth(program.data, kKeyNamesItem, key);
    video.SetTextForeground(kYellow);
    video.Locate(row, kKeyNameEnd + 1 - static_cast<int>(name.size()));
    video.Print(name);
  }
  for (int i = 1; i <= actions; ++i) {
    auto& keyAddr = program.shell.keyAddr.at(static_cast<std::size_t>(i));
    keyAddr = static_cast<std::uint16_t>(program.shell.keyTableBase + keyAddr);
  }
  machine.Delay(2);
  return Screen::kMenu;
}

}  // namespace estirpe::shell
