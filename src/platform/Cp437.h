#pragma once
// Conversions between the PC's code page 437 text and UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace estirpe::platform {

// One character to UTF-8, as the PC screen would show it: codes 0x01-0x1F and 0x7F are the
// symbols (smileys, arrows, ...) the video card draws for them, not control characters.
std::string Cp437ToUtf8(std::uint8_t c);
// A byte string to UTF-8, character by character.
std::string Cp437ToUtf8(std::string_view bytes);

// The code of a Unicode character in the code page, whether or not the font draws it (a code
// the font lacks shows as its small hollow box): every character of the code page is itself.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);
// UTF-8 to code page 437. Characters the code page lacks become their nearest one where there
// is one (an accented capital its plain capital), else `standIn`; so does each byte of
// malformed UTF-8.
std::string Utf8ToCp437(std::string_view utf8, char standIn = '?');

}  // namespace estirpe::platform
