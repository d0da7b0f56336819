#include "host/files/DeviceNames.h"

#include <array>

namespace estirpe::host::files {

namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::optional<std::string> PortDeviceName(std::string_view fileName) {
  // The name before its first dot is what counts, without a colon ("COM1:") or spaces at its
  // end.
  std::string_view base = fileName.substr(0, fileName.find('.'));
  if (!base.empty() && base.back() == ':') base.remove_suffix(1);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (const char c : base) upper += Upper(c);
  if (upper == "AUX" || upper == "PRN") return upper;
  if (upper.size() < 4 || (upper.rfind("COM", 0) != 0 && upper.rfind("LPT", 0) != 0)) {
    return std::nullopt;
  }
  // The ports are numbered by a digit, or by one of the superscripts 1, 2 and 3.
  const std::string_view number = std::string_view(upper).substr(3);
  constexpr std::array<std::string_view, 3> kSuperscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  const bool digit = number.size() == 1 && number[0] >= '0' && number[0] <= '9';
  bool superscript = false;
  for (const std::string_view mark : kSuperscripts) superscript = superscript || number == mark;
  if (!digit && !superscript) return std::nullopt;
  return upper;
}

}  // namespace estirpe::host::files
