#include "input/Teclado.h"

#include "graphics/BankMap.h"

namespace estirpe::input {

namespace {

using graphics::kKeyTable;
constexpr int kKeyTableSize = 128;

void ClearKeyTable(platform::Memory& bank) {
  // One byte more than the table, as the handler's service always did.
  for (int i = 0; i <= kKeyTableSize; ++i) bank[static_cast<std::uint16_t>(kKeyTable + i)] = 0;
}

}  // namespace

void TECLADO(platform::Machine& machine, std::int16_t op) {
  platform::Memory& bank = machine.Bank();
  platform::Keyboard& keyboard = machine.Keyboard();
  switch (static_cast<std::uint8_t>(op)) {
    case kRemoveHandler:
      keyboard.SetVector(platform::FarPointer{bank.Word(graphics::kSavedVectorSegment),
                                              bank.Word(graphics::kSavedVectorOffset)});
      break;
    case kInstallHandler: {
      const platform::FarPointer saved = keyboard.Vector();
      bank.SetWord(graphics::kSavedVectorOffset, saved.offset);
      bank.SetWord(graphics::kSavedVectorSegment, saved.segment);
      keyboard.SetVector(platform::kResidentKeyboardHandler);
      ClearKeyTable(bank);
      break;
    }
    case kFirstHeldKey: {
      machine.Poll();
      int first = 0;
      while (first < kKeyTableSize && bank[static_cast<std::uint16_t>(kKeyTable + first)] == 0) {
        ++first;
      }
      bank[graphics::kFirstHeldKey] = static_cast<std::uint8_t>(first);
      break;
    }
    case kClearKeyTable:
      ClearKeyTable(bank);
      break;
    case kCountHeldKeys: {
      machine.Poll();
      int count = 0;
      for (int i = 0; i < kKeyTableSize; ++i) {
        if (bank[static_cast<std::uint16_t>(kKeyTable + i)] != 0) ++count;
      }
      bank[graphics::kHeldKeyCount] = static_cast<std::uint8_t>(count);
      break;
    }
    default:
      break;
  }
}

}  // namespace estirpe::input
