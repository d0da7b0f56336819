#pragma once
// The review sheet: every image of the graphics file at its bank offset and size, enlarged and
// labelled with its grid file name, once in each palette it is seen in.

#include <string>
#include <vector>

#include "Canvas.h"
#include "platform/Memory.h"

namespace estirpe::preview {

struct PaletteSection {
  std::string title;
  Palette palette;
};

// `bank` holds the unpacked graphics file at offset 0.
host::Frame BuildSheet(const platform::Memory& bank, const std::vector<PaletteSection>& sections);

}  // namespace estirpe::preview
