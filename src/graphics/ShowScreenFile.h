#pragma once

#include <string_view>

#include "platform/Machine.h"

namespace estirpe::graphics {

// Shows the screen file ".\" + name + ".CMP": loads it into the packed-file buffer, unpacks
// it into the picture area, clears the graphics screen and copies the picture onto it.
void ShowScreenFile(platform::Machine& machine, std::string_view screenName);

}  // namespace estirpe::graphics
