#pragma once
// Which key a gamepad's press means, from what the program is doing at that moment. The host
// only turns presses into key events; the meaning lives here, with the program's state.

#include <array>
#include <cstdint>

#include "host/Pad.h"
#include "shell/Program.h"

namespace estirpe::app {

// What decides a press's meaning, read off the program.
struct PadContext {
  shell::Screen screen = shell::Screen::kMenu;
  // The game's key handler has the keyboard: keys are held in the key table. Otherwise they
  // are typed into the BIOS buffer, as on the screens that wait for any key.
  bool keyTable = false;
  // The scan code of each action key, by the shell's numbering (kKeyUp..kKeyPause); 0: none.
  std::array<std::uint8_t, 7> keys{};
};

PadContext ContextOf(const shell::Program& program);

// The scan code a press of `input` means in `context`, or 0 for none:
// - where keys are typed (a screen waiting for any key, the name of a record): Back is Esc,
//   every other input Enter;
// - on the menu: A or Start play (the 1 key), Back quits (Esc);
// - in a game: the directions are the four direction keys as they are set now, A or X the
//   club, Start the pause key, Back Esc;
// - while the keys are being redefined: nothing, the keyboard chooses them;
// - on any other screen, as where keys are typed.
std::uint8_t PadKey(const PadContext& context, host::PadInput input);

// A mapping for the host that reads `program` at each press. `program` must outlive it.
host::PadMapping PadMappingFor(const shell::Program& program);

}  // namespace estirpe::app
