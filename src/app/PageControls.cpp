#include "app/PageControls.h"

#include "platform/Keyboard.h"

namespace estirpe::app {

namespace {

using host::web::Control;
using host::web::Panel;

constexpr std::uint8_t kEsc = 1;
constexpr std::uint8_t kOne = 2;
constexpr std::uint8_t kEnter = 28;

}  // namespace

std::uint8_t ControlKey(const PadContext& context, Control control) {
  switch (control) {
    case Control::kUp:
      return context.keys[shell::kKeyUp];
    case Control::kDown:
      return context.keys[shell::kKeyDown];
    case Control::kLeft:
      return context.keys[shell::kKeyLeft];
    case Control::kRight:
      return context.keys[shell::kKeyRight];
    case Control::kClub:
      return context.keys[shell::kKeyFire];
    case Control::kPause:
      return context.keys[shell::kKeyPause];
    case Control::kMenu1:
    case Control::kMenu2:
    case Control::kMenu3:
    case Control::kMenu4:
    case Control::kMenu5:
      return static_cast<std::uint8_t>(kOne + static_cast<int>(control) -
                                       static_cast<int>(Control::kMenu1));
    case Control::kEsc:
      return kEsc;
    case Control::kGoOn:
      return kEnter;
  }
  return 0;
}

Panel PanelOf(const shell::Program& program) {
  if (program.machine.ReadingLine()) return Panel::kName;
  const PadContext context = ContextOf(program);
  // Keys typed into the BIOS buffer: a screen that waits for any key.
  if (!context.keyTable) {
    if (program.screen == shell::Screen::kQuit) return Panel::kNone;
    return program.screen == shell::Screen::kRecords ? Panel::kRecords : Panel::kGoOn;
  }
  switch (context.screen) {
    case shell::Screen::kMenu:
      return Panel::kMenu;
    case shell::Screen::kGame:
      return Panel::kGame;
    case shell::Screen::kRedefine:
      return Panel::kKeys;
    default:
      return Panel::kNone;
  }
}

std::uint8_t PageControls::KeyOf(Control control) const {
  return ControlKey(ContextOf(program_), control);
}

std::uint8_t PageControls::KeyOf(host::PadInput input) const {
  return PadKey(ContextOf(program_), input);
}

std::uint64_t PageControls::Progress() const {
  const platform::FarPointer vector = program_.machine.Keyboard().Vector();
  return static_cast<std::uint64_t>(program_.screen) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(program_.shell.menuKey)) << 8 |
         static_cast<std::uint64_t>(vector.offset) << 24 |
         static_cast<std::uint64_t>(vector.segment) << 40 |
         static_cast<std::uint64_t>(program_.machine.ReadingLine()) << 56;
}

}  // namespace estirpe::app
