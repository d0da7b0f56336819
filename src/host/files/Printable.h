#pragma once
// Text from outside (a script's line, a file name) as a message can show it: control
// characters and bytes that are not UTF-8 are written as \xNN, so that nothing in a message
// is cut short, hidden or sent to the terminal as a command.

#include <cstddef>
#include <string>
#include <string_view>

namespace estirpe::host::files {

std::string Printable(std::string_view text);

// At most `most` characters of `text` (a UTF-8 character is one, as is each byte that is not
// one), printable as above, and "..." after them when there were more: a name from outside, as
// long as it likes, kept to a line of a message.
std::string PrintableExcerpt(std::string_view text, std::size_t most = 40);

}  // namespace estirpe::host::files
