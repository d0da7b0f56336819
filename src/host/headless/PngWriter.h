#pragma once

#include <string>

#include "host/Host.h"

namespace estirpe::host::headless {

// The frame as an 8-bit RGB PNG file's bytes; throws std::runtime_error if libpng fails.
std::string EncodePng(const Frame& frame);

// Writes the frame as a PNG file; throws files::OutputError when it cannot.
void WritePng(const std::string& path, const Frame& frame);

}  // namespace estirpe::host::headless
