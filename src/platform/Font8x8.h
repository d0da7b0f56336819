#pragma once
// The PC's 8x8 text font. Text is drawn with it and read back off the screen with it, so every
// glyph is unique, but for the no-break space, blank like the space. The control codes (below
// 0x20, and 0x7F) have no drawing and all show the same small hollow box.

#include <array>
#include <cstdint>
#include <optional>

namespace estirpe::platform {

// Rows of the 8x8 glyph of a code page 437 character, top row first, bit 7 = leftmost pixel.
std::array<std::uint8_t, 8> Glyph(std::uint8_t cp437);

// True for characters that have a drawing of their own (the space included).
bool HasGlyph(std::uint8_t cp437);

// The character whose glyph is exactly these rows (used to read text back off a graphics
// screen); the blank cell gives 0x20, the no-break space included; rows that are no glyph give
// nullopt, and so do the full and half blocks (0xDB-0xDF), which pictures are full of.
std::optional<std::uint8_t> MatchGlyph(const std::array<std::uint8_t, 8>& rows);

}  // namespace estirpe::platform
