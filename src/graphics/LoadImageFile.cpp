#include "graphics/LoadImageFile.h"

#include <string>

#include "graphics/BankMap.h"
#include "platform/PlatformError.h"

namespace estirpe::graphics {

namespace {

// The room a load at `offset` has before it would reach what lies after its area.
std::uint32_t AreaSize(std::uint16_t offset) {
  if (offset >= kPackedFileBuffer && offset < kKeyboardHandler) return kKeyboardHandler - offset;
  if (offset >= kKeyboardHandler && offset < kKeyTable) return kKeyTable - offset;
  return 0x10000u - offset;
}

}  // namespace

void LoadImageFile(platform::Machine& machine, std::string_view fileName, std::uint16_t offset) {
  const platform::ImageFile file = machine.Files().ReadImageFile(fileName);
  const std::uint32_t room = AreaSize(offset);
  if (file.length > room) {
    throw platform::PlatformError(platform::kBadFileMode, std::string(fileName),
                                  "data length " + std::to_string(file.length) +
                                      " runs past its area of " + std::to_string(room) + " bytes");
  }
  platform::Memory& bank = machine.Bank();
  for (std::size_t i = 0; i < file.data.size(); ++i) {
    bank[static_cast<std::uint16_t>(offset + i)] = file.data[i];
  }
}

}  // namespace estirpe::graphics
