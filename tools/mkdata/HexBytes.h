#pragma once
// Hand-assembled machine code kept as text: bytes as two hex digits separated by blanks,
// anything from '#' or ';' to the end of a line a comment.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace estirpe::mkdata {

// Throws AssetError naming the file and line of anything that is not a two-digit hex byte.
std::vector<std::uint8_t> ReadHexBytes(const std::filesystem::path& file);

}  // namespace estirpe::mkdata
