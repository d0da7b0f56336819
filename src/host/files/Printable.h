#pragma once
// Text from outside (a script's line, a file name) as a message can show it: control
// characters and bytes that are not UTF-8 are written as \xNN, so that nothing in a message
// is cut short, hidden or sent to the terminal as a command.

#include <string>
#include <string_view>

namespace estirpe::host::files {

std::string Printable(std::string_view text);

}  // namespace estirpe::host::files
