#include "app/PadMapping.h"

#include "platform/Keyboard.h"

namespace estirpe::app {

namespace {

constexpr std::uint8_t kEsc = 1;
constexpr std::uint8_t kOne = 2;
constexpr std::uint8_t kEnter = 28;

std::uint8_t TypedKey(host::PadInput input) {
  return input == host::PadInput::kBack ? kEsc : kEnter;
}

std::uint8_t MenuKey(host::PadInput input) {
  switch (input) {
    case host::PadInput::kA:
    case host::PadInput::kStart:
      return kOne;
    case host::PadInput::kBack:
      return kEsc;
    default:
      return 0;
  }
}

std::uint8_t GameKey(const PadContext& context, host::PadInput input) {
  switch (input) {
    case host::PadInput::kUp:
      return context.keys[shell::kKeyUp];
    case host::PadInput::kDown:
      return context.keys[shell::kKeyDown];
    case host::PadInput::kLeft:
      return context.keys[shell::kKeyLeft];
    case host::PadInput::kRight:
      return context.keys[shell::kKeyRight];
    case host::PadInput::kA:
    case host::PadInput::kX:
      return context.keys[shell::kKeyFire];
    case host::PadInput::kStart:
      return context.keys[shell::kKeyPause];
    case host::PadInput::kBack:
      return kEsc;
    default:
      return 0;
  }
}

}  // namespace

PadContext ContextOf(const shell::Program& program) {
  PadContext context;
  context.screen = program.screen;
  context.keyTable = program.machine.Keyboard().Vector() == platform::kResidentKeyboardHandler;
  // The action keys are kept as addresses in the key table, one byte per scan code.
  for (std::size_t i = shell::kKeyUp; i <= shell::kKeyPause; ++i) {
    const int code = program.shell.keyAddr.at(i) - program.shell.keyTableBase;
    context.keys.at(i) = code >= 1 && code <= 127 ? static_cast<std::uint8_t>(code) : 0;
  }
  return context;
}

std::uint8_t PadKey(const PadContext& context, host::PadInput input) {
  if (!context.keyTable) return TypedKey(input);
  switch (context.screen) {
    case shell::Screen::kMenu:
      return MenuKey(input);
    case shell::Screen::kGame:
      return GameKey(context, input);
    case shell::Screen::kRedefine:
      return 0;
    default:
      return TypedKey(input);
  }
}

host::PadMapping PadMappingFor(const shell::Program& program) {
  return [&program](host::PadInput input) { return PadKey(ContextOf(program), input); };
}

}  // namespace estirpe::app
