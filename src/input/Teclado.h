#pragma once
// The keyboard service: puts the game's keyboard handler in place and takes it away again,
// and answers which key is held first and how many keys are held, into cells of the bank.

#include <cstdint>

#include "platform/Machine.h"

namespace estirpe::input {

enum TecladoOp : std::uint8_t {
  kRemoveHandler = 0,
  kInstallHandler = 1,
  kFirstHeldKey = 2,
  kClearKeyTable = 3,
  kCountHeldKeys = 4,
};

// Only the low byte of `op` selects the operation; any other value does nothing.
void TECLADO(platform::Machine& machine, std::int16_t op);

}  // namespace estirpe::input
