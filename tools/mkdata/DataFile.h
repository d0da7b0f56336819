#pragma once
// The 7-byte header every data file starts with: marker 0xFD, segment, load offset and the
// data length, all little-endian. The reader uses only the marker and the length.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace estirpe::mkdata {

inline constexpr std::uint8_t kMarker = 0xFD;
inline constexpr std::uint16_t kHeaderSegment = 0x7000;
inline constexpr std::size_t kHeaderSize = 7;
// Files loaded into the packed-file buffer must end before the keyboard handler at 0xFE00;
// the handler must end before the key table at 0xFF00.
inline constexpr std::size_t kMaxPackedFile = 19968;
inline constexpr std::size_t kMaxHandlerFile = 256;

// Header followed by `data`; `data` must be shorter than 65536 bytes.
std::vector<std::uint8_t> WithHeader(std::span<const std::uint8_t> data);

// Writes the bytes to `file`, replacing it; throws std::runtime_error on failure.
void WriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace estirpe::mkdata
