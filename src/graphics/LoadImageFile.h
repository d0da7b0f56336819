#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Machine.h"

namespace estirpe::graphics {

// Reads a file with an image header into the bank at `offset`. A missing or unreadable file
// ends the program with error 53, 75 or 76, a wrong marker with 54. A file whose length would
// run past its area of the bank (the packed-file buffer, the keyboard handler's place) is
// rejected as a bad file too. A short file loads what it has.
void LoadImageFile(platform::Machine& machine, std::string_view fileName, std::uint16_t offset);

}  // namespace estirpe::graphics
