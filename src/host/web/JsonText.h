#pragma once
// Text as a JSON string, for what the page hands to whoever drives it.

#include <string>
#include <string_view>

namespace estirpe::host::web {

// `utf8` quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view utf8);

}  // namespace estirpe::host::web
