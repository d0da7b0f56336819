#pragma once
// The PC's 8x8 text font. Text is drawn with it and read back off the screen with it, so every
// glyph is unique. Codes the font has no drawing for all show the same small hollow box.

#include <array>
#include <cstdint>
#include <optional>

namespace estirpe::platform {

// Rows of the 8x8 glyph of a code page 437 character, top row first, bit 7 = leftmost pixel.
std::array<std::uint8_t, 8> Glyph(std::uint8_t cp437);

// True for characters that have a drawing of their own (the space included).
bool HasGlyph(std::uint8_t cp437);

// The character whose glyph is exactly these rows (used to read text back off a graphics
// screen); the blank cell gives 0x20; rows that are no glyph give nullopt.
std::optional<std::uint8_t> MatchGlyph(const std::array<std::uint8_t, 8>& rows);

}  // namespace estirpe::platform
