#include "host/headless/Script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace estirpe::host::headless {

namespace {

struct NamedKey {
  std::string_view name;
  std::uint8_t scanCode;
};

constexpr std::array<NamedKey, 34> kNamedKeys = {{
    {"ESC", 1},      {"BACKSPACE", 14},  {"TAB", 15},   {"ENTER", 28},  {"CTRL", 29},
    {"LSHIFT", 42},  {"RSHIFT", 54},     {"ALT", 56},   {"SPACE", 57},  {"CAPSLOCK", 58},
    {"F1", 59},      {"F2", 60},         {"F3", 61},    {"F4", 62},     {"F5", 63},
    {"F6", 64},      {"F7", 65},         {"F8", 66},    {"F9", 67},     {"F10", 68},
    {"HOME", 71},    {"UP", 72},         {"PGUP", 73},  {"LEFT", 75},   {"RIGHT", 77},
    {"END", 79},     {"DOWN", 80},       {"PGDN", 81},  {"INS", 82},    {"DEL", 83},
    {"NUMLOCK", 69}, {"SCROLLLOCK", 70}, {"MINUS", 12}, {"EQUALS", 13},
}};

// The main keyboard's rows, by scan code, as a US layout prints them.
constexpr std::string_view kDigitRow = "1234567890-=";   // scan codes 2..13
constexpr std::string_view kTopRow = "qwertyuiop[]";     // 16..27
constexpr std::string_view kHomeRow = "asdfghjkl;'`";    // 30..41
constexpr std::string_view kBottomRow = "\\zxcvbnm,./";  // 43..53
struct KeyRow {
  std::string_view keys;
  int firstScanCode;
};
constexpr std::array<KeyRow, 4> kKeyRows = {
    {{kDigitRow, 2}, {kTopRow, 16}, {kHomeRow, 30}, {kBottomRow, 43}}};

std::optional<std::uint8_t> ScanOfAscii(char c) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == ' ') return 57;
  for (const auto& [row, first] : kKeyRows) {
    if (const auto at = row.find(lower); at != std::string_view::npos) {
      return static_cast<std::uint8_t>(first + at);
    }
  }
  return std::nullopt;
}

// The scan code of the key that types this UTF-8 character on a Spanish board, if any.
std::optional<std::uint8_t> ScanOfCharacter(std::string_view utf8) {
  if (utf8.size() == 1) return ScanOfAscii(utf8[0]);
  if (utf8 == "ñ" || utf8 == "Ñ") return 39;
  if (utf8 == "ç" || utf8 == "Ç") return 41;
  return std::nullopt;
}

// What a key types when pressed on its own, so that a scripted press reaches the key
// buffer as a real one would.
std::string TextOfScan(std::uint8_t scanCode) {
  if (scanCode == 57) return " ";
  for (const auto& [row, first] : kKeyRows) {
    if (scanCode >= first && scanCode < first + static_cast<int>(row.size())) {
      return std::string(1, row[static_cast<std::size_t>(scanCode - first)]);
    }
  }
  return {};
}

std::vector<std::string> SplitCharacters(std::string_view utf8) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    length = std::min(length, utf8.size() - i);
    characters.emplace_back(utf8.substr(i, length));
    i += length;
  }
  return characters;
}

ScriptAction Wait(Cycles cycles) {
  ScriptAction action;
  action.cycles = cycles;
  return action;
}

ScriptAction Key(std::uint8_t scanCode, bool down) {
  ScriptAction action;
  action.kind = ScriptAction::Kind::kKey;
  action.scanCode = scanCode;
  action.down = down;
  return action;
}

ScriptAction WithArgument(ScriptAction::Kind kind, std::string argument) {
  ScriptAction action;
  action.kind = kind;
  action.argument = std::move(argument);
  return action;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::optional<std::uint8_t> KeyByName(std::string_view name) {
  int number = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (error == std::errc{} && end == name.data() + name.size()) {
    if (number >= 1 && number <= 127) return static_cast<std::uint8_t>(number);
    return std::nullopt;
  }
  const std::string upper = Upper(name);
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == upper) return key.scanCode;
  }
  if (upper.size() == 1 && std::isalpha(static_cast<unsigned char>(upper[0]))) {
    return ScanOfAscii(upper[0]);
  }
  return std::nullopt;
}

std::vector<ScriptAction> ParseScript(std::istream& input, const std::string& name) {
  std::vector<ScriptAction> actions;
  std::string text;
  int line = 0;
  while (std::getline(input, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == '#') continue;
    const std::size_t split = text.find_first_of(" \t", start);
    const std::string command = text.substr(start, split - start);
    std::string argument;
    if (split != std::string::npos) argument = text.substr(split + 1);
    const auto fail = [&](const std::string& why) {
      std::string where = name;
      where += ':';
      where += std::to_string(line);
      where += ": ";
      throw ScriptError(where + why);
    };
    const auto trimmed = [&] {
      const std::size_t first = argument.find_first_not_of(" \t");
      const std::size_t last = argument.find_last_not_of(" \t");
      return first == std::string::npos ? std::string{} : argument.substr(first, last - first + 1);
    };
    const auto push = [&](ScriptAction action) {
      action.line = line;
      actions.push_back(std::move(action));
    };
    if (command == "wait") {
      long long ticks = -1;
      const std::string count = trimmed();
      const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), ticks);
      if (error != std::errc{} || end != count.data() + count.size() || ticks < 0 ||
          ticks > 100'000'000) {
        fail("wait needs a number of ticks, not '" + count + "'");
      }
      push(Wait(ticks * kCyclesPerTick));
    } else if (command == "down" || command == "up") {
      const std::string key = trimmed();
      const auto scanCode = KeyByName(key);
      if (!scanCode) fail("unknown key '" + key + "'");
      const bool down = command == "down";
      push(Key(*scanCode, down));
      if (down) {
        if (std::string typed = TextOfScan(*scanCode); !typed.empty()) {
          push(WithArgument(ScriptAction::Kind::kText, std::move(typed)));
        }
      }
    } else if (command == "type") {
      for (const std::string& character : SplitCharacters(argument)) {
        const auto scanCode = ScanOfCharacter(character);
        if (scanCode) push(Key(*scanCode, true));
        push(WithArgument(ScriptAction::Kind::kText, character));
        push(Wait(kCyclesPerTick));
        if (scanCode) push(Key(*scanCode, false));
        push(Wait(kCyclesPerTick));
      }
    } else if (command == "shot" || command == "text" || command == "state") {
      std::string file = trimmed();
      if (file.empty()) fail(command + " needs a file name");
      const ScriptAction::Kind kind = command == "shot"   ? ScriptAction::Kind::kShot
                                      : command == "text" ? ScriptAction::Kind::kScreenText
                                                          : ScriptAction::Kind::kState;
      push(WithArgument(kind, std::move(file)));
    } else {
      fail("unknown command '" + command + "'");
    }
  }
  return actions;
}

}  // namespace estirpe::host::headless
