#include "host/headless/Script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <streambuf>
#include <utility>

#include "host/files/Printable.h"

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

// The length of the UTF-8 character that starts at `at`, as its lead byte tells.
std::size_t CharacterLength(std::string_view utf8, std::size_t at) {
  std::size_t length = 1;
  const auto lead = static_cast<unsigned char>(utf8[at]);
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, utf8.size() - at);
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

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// Reads one line ended by LF, CR LF or CR alone; false when the input has no more.
bool ReadLine(std::istream& input, std::string& line) {
  line.clear();
  std::streambuf* buffer = input.rdbuf();
  if (buffer == nullptr) return false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) return !line.empty();
    if (c == '\n') return true;
    if (c == '\r') {
      if (buffer->sgetc() == '\n') buffer->sbumpc();
      return true;
    }
    line += static_cast<char>(c);
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The argument without a trailing comment: a `#` after a blank, followed by a blank or the
// end of the line (so that `#57` and `a#b.png` stay whole).
std::string_view WithoutComment(std::string_view argument) {
  for (std::size_t at = 0; at < argument.size(); ++at) {
    if (argument[at] == '#' && (at == 0 || IsBlank(argument[at - 1])) &&
        (at + 1 == argument.size() || IsBlank(argument[at + 1]))) {
      return argument.substr(0, at);
    }
  }
  return argument;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted += files::Printable(text);
  return quoted += '\'';
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

std::optional<std::uint8_t> KeyByName(std::string_view name) {
  if (name.size() > 1 && name.front() == '#') {
    int number = 0;
    const char* first = name.data() + 1;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error == std::errc{} && end == last && AllDigits(name.substr(1)) && number >= 1 &&
        number <= 127) {
      return static_cast<std::uint8_t>(number);
    }
    return std::nullopt;
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])) != 0) {
    return ScanOfAscii(name[0]);
  }
  const std::string upper = Upper(name);
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == upper) return key.scanCode;
  }
  return std::nullopt;
}

std::vector<std::string> Script::OutputFiles() const {
  std::vector<std::string> files;
  for (const ScriptAction& action : commands_) {
    if (action.kind != ScriptAction::Kind::kShot &&
        action.kind != ScriptAction::Kind::kScreenText &&
        action.kind != ScriptAction::Kind::kState) {
      continue;
    }
    if (std::find(files.begin(), files.end(), action.argument) == files.end()) {
      files.push_back(action.argument);
    }
  }
  return files;
}

std::vector<ScriptAction> Script::Actions() const {
  std::vector<ScriptAction> actions;
  ScriptCursor cursor(*this);
  while (auto action = cursor.Next()) actions.push_back(std::move(*action));
  return actions;
}

std::optional<ScriptAction> ScriptCursor::Next() {
  const auto& commands = script_->Commands();
  while (command_ < commands.size()) {
    const ScriptAction& command = commands[command_];
    if (command.kind != ScriptAction::Kind::kType) {
      ++command_;
      return command;
    }
    const std::string& text = command.argument;
    if (offset_ >= text.size()) {
      ++command_;
      offset_ = 0;
      phase_ = 0;
      continue;
    }
    const std::size_t length = CharacterLength(text, offset_);
    const std::string_view character = std::string_view(text).substr(offset_, length);
    const auto scanCode = ScanOfCharacter(character);
    ScriptAction action;
    switch (phase_++) {
      case 0:
        if (!scanCode) continue;
        action = Key(*scanCode, true);
        break;
      case 1:
        action = WithArgument(ScriptAction::Kind::kText, std::string(character));
        break;
      case 2:
        action = Wait(kCyclesPerTick);
        break;
      case 3:
        if (!scanCode) continue;
        action = Key(*scanCode, false);
        break;
      default:
        action = Wait(kCyclesPerTick);
        offset_ += length;
        phase_ = 0;
        if (offset_ >= text.size()) {
          ++command_;
          offset_ = 0;
        }
        break;
    }
    action.line = command.line;
    return action;
  }
  return std::nullopt;
}

Script ParseScript(std::istream& input, const std::string& name) {
  std::vector<ScriptAction> actions;
  std::string text;
  int line = 0;
  while (ReadLine(input, text)) {
    ++line;
    const auto fail = [&](const std::string& why) {
      throw ScriptError(files::Printable(name) + ":" + std::to_string(line) + ": " + why);
    };
    std::string_view rest = text;
    if (line == 1 && rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    if (const std::size_t nul = rest.find('\0'); nul != std::string_view::npos) {
      fail("a NUL byte at column " + std::to_string(nul + 1));
    }
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos || rest[start] == '#') continue;
    rest.remove_prefix(start);
    const std::size_t split = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view word = rest.substr(0, split);
    const std::string command = Lower(word);
    // The text of `type` starts after the one blank that ends the command.
    const std::string_view argument = rest.substr(std::min(split + 1, rest.size()));
    const std::string_view value = Trimmed(WithoutComment(argument));
    const auto push = [&](ScriptAction action) {
      action.line = line;
      actions.push_back(std::move(action));
    };
    if (command == "wait") {
      long long ticks = -1;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ticks);
      if (error != std::errc{} || end != value.data() + value.size() || ticks < 0 ||
          ticks > 100'000'000) {
        fail("wait needs a number of ticks from 0 to 100000000, not " + Quoted(value));
      }
      push(Wait(ticks * kCyclesPerTick));
    } else if (command == "down" || command == "up") {
      const auto scanCode = KeyByName(value);
      if (!scanCode) {
        std::string why = "unknown key " + Quoted(value);
        if (AllDigits(value)) why += " (a scan code is written #" + std::string(value) + ")";
        fail(why);
      }
      const bool down = command == "down";
      push(Key(*scanCode, down));
      if (down) {
        if (std::string typed = TextOfScan(*scanCode); !typed.empty()) {
          push(WithArgument(ScriptAction::Kind::kText, std::move(typed)));
        }
      }
    } else if (command == "type") {
      if (!argument.empty()) push(WithArgument(ScriptAction::Kind::kType, std::string(argument)));
    } else if (command == "shot" || command == "text" || command == "state") {
      if (value.empty()) fail(command + " needs a file name");
      const ScriptAction::Kind kind = command == "shot"   ? ScriptAction::Kind::kShot
                                      : command == "text" ? ScriptAction::Kind::kScreenText
                                                          : ScriptAction::Kind::kState;
      push(WithArgument(kind, std::string(value)));
    } else {
      fail("unknown command " + Quoted(word));
    }
  }
  return {name, std::move(actions)};
}

}  // namespace estirpe::host::headless
