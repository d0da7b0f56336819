#include "graphics/ShowScreenFile.h"

#include <string>

#include "graphics/BankMap.h"
#include "graphics/Desscr.h"
#include "graphics/LoadImageFile.h"
#include "graphics/Putscr.h"

namespace estirpe::graphics {

void ShowScreenFile(platform::Machine& machine, std::string_view screenName) {
  const std::string fileName = ".\\" + std::string(screenName) + ".CMP";
  LoadImageFile(machine, fileName, kPackedFileBuffer);
  DESSCR(machine.Bank(), kPackedFileBuffer, kPictureArea);
  machine.Video().ClearScreen();
  PUTSCR(machine.Bank(), machine.Video().Memory(), kPictureArea);
}

}  // namespace estirpe::graphics
