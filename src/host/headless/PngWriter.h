#pragma once

#include <string>

#include "host/Host.h"

namespace estirpe::host::headless {

// Writes the frame as an 8-bit RGB PNG; throws std::runtime_error when it cannot.
void WritePng(const std::string& path, const Frame& frame);

}  // namespace estirpe::host::headless
