#pragma once
// Where things live in the graphics bank (segment 0x7000).

#include <cstdint>

#include "platform/Keyboard.h"

namespace estirpe::graphics {

inline constexpr std::uint16_t kLineOffsetTable = 0x0000;
inline constexpr std::uint16_t kPictureArea = 0x7000;
inline constexpr std::uint16_t kPackedFileBuffer = 0xB000;
inline constexpr std::uint16_t kPackedFileBufferSize = 19968;  // up to the keyboard handler
inline constexpr std::uint16_t kKeyboardHandler = platform::kResidentKeyboardHandler.offset;
inline constexpr std::uint16_t kKeyboardHandlerSize = 256;  // up to the key table
inline constexpr std::uint16_t kKeyTable = platform::kResidentKeyTable;
inline constexpr std::uint16_t kHeldKeyCount = 0xFFF8;
inline constexpr std::uint16_t kSavedVectorOffset = 0xFFF9;
inline constexpr std::uint16_t kSavedVectorSegment = 0xFFFB;
inline constexpr std::uint16_t kFirstHeldKey = 0xFFFE;

inline constexpr int kUnpackedPictureSize = 16384;

}  // namespace estirpe::graphics
