/*
 * Turns script text into timed actions in two passes over one source. ParseScript reads every line
 * first, so that a bad one is refused before the run, and keeps only the file commands and the
 * line of the first input. A ScriptCursor later reads the source again through the same ReadLine
 * and ParseLine, holding one line at a time and spelling out each `type` as it goes. Read failures
 * of the source leave both passes as ScriptError.
 */
#include "host/headless/Script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>
#include <streambuf>
#include <utility>

#include "host/files/Printable.h"

namespace estirpe::host::headless {

namespace {

struct NamedKey {
  std::string_view name;
  std::uint8_t scanCode;
};

// Names are stored in capitals because KeyByName raises its argument to capitals before comparing.
// MINUS and EQUALS are here since a single punctuation mark is not taken as a key name.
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
// A character's place in its row plus firstScanCode is its scan code, so the order within a row
// matters and a row cannot skip a code.
struct KeyRow {
  std::string_view keys;
  int firstScanCode;
};
constexpr std::array<KeyRow, 4> kKeyRows = {
    {{kDigitRow, 2}, {kTopRow, 16}, {kHomeRow, 30}, {kBottomRow, 43}}};

// Looks the character up in the rows: `s` is at 1 in the home row, so 30 + 1 = 31. Capitals are
// folded first and give the same key as small letters; a character that no row holds, such as `!`,
// gives nullopt.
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
  // Both cases share a key, as with the ASCII letters. 39 and 41 are the places that the US rows
  // give to `;` and the backquote.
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
  // Keys outside the rows, such as ENTER or F1, type nothing here, and ParseLine then adds no text
  // action for them.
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
  // A character cut short by the end of the text is clamped to the bytes left, so the cursor never
  // steps past the end. A stray continuation byte counts as a character of length 1, so it always
  // moves on.
  return std::min(length, utf8.size() - at);
}

ScriptAction Wait(Cycles cycles) {
  // The kind is left at its default, kWait. Like the two helpers below, this leaves line at 0 for
  // the caller to fill in.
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

// Scripts' lines are counted in an int: a script with more is refused before the count wraps.
constexpr int kMaxLines = std::numeric_limits<int>::max() - 1;

[[noreturn]] void Fail(const std::string& name, int line, const std::string& why) {
  throw ScriptError(files::Printable(name) + ":" + std::to_string(line) + ": " + why);
}

// Reads line `number`, ended by LF, CR LF or CR alone; false when the input has no more. A
// line longer than kMaxScriptLine is refused as soon as it passes the limit.
bool ReadLine(std::streambuf& input, std::string& line, int number, const std::string& name) {
  line.clear();
  // The count may reach the largest int once, for the call that finds the input at its end; any
  // further byte there is refused, so the caller's next increment never happens.
  if (number > kMaxLines && input.sgetc() != std::char_traits<char>::eof()) {
    Fail(name, number, "more lines than a script may have");
  }
  for (;;) {
    const int c = input.sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\n') return true;
    if (c == '\r') {
      // The byte after a CR is only peeked at and is taken just when it is an LF; otherwise it
      // belongs to the next line.
      if (input.sgetc() == '\n') input.sbumpc();
      return true;
    }
    // Checked before the byte is added: a line of exactly 65536 bytes passes, and the next byte is
    // refused.
    if (line.size() == kMaxScriptLine) {
      Fail(name, number, "the line is longer than " + std::to_string(kMaxScriptLine) + " bytes");
    }
    line += static_cast<char>(c);
  }
  // A last line without a line end still counts if it holds anything. A blank line inside the
  // script has returned true above, so false means the end alone.
  return !line.empty();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The argument without a trailing comment: a `#` after a blank, followed by a blank or the
// end of the line (so that `#57` and `a#b.png` stay whole).
std::string_view WithoutComment(std::string_view argument) {
  // In `a#b.png # note` the first `#` has no blank before it and stays; the second has one on both
  // sides and ends the argument.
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

// A short excerpt of what a line holds, quoted and escaped for a message.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kExcerpt = 40;
  std::size_t shown = text.size();
  if (shown > kExcerpt) {
    // text[shown] is the first byte left out. If a two-byte character lies at 39 and 40, that byte
    // is a continuation, and the excerpt shrinks to 39 bytes.
    shown = kExcerpt;
    // Not in the middle of a UTF-8 character.
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
  }
  std::string quoted = "'";
  quoted += files::Printable(text.substr(0, shown));
  quoted += '\'';
  if (shown < text.size()) quoted += "...";
  return quoted;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

// Tries three forms in turn. `#57` is the scan code itself, a single letter or digit is the key
// that carries it (`5` is scan code 6), and anything else must be in kNamedKeys. A malformed or
// out-of-range number after `#` ends the search at once.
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

Script::Script() = default;
// The source lives on the heap, so moving the Script leaves it at the same address.
Script::Script(std::string name, inputs::Rereadable source, std::vector<ScriptAction> outputs,
               int firstInputLine)
    : name_(std::move(name)),
      source_(std::make_unique<inputs::Rereadable>(std::move(source))),
      outputs_(std::move(outputs)),
      firstInputLine_(firstInputLine) {}
Script::Script(Script&&) noexcept = default;
Script& Script::operator=(Script&&) noexcept = default;
Script::~Script() = default;

std::vector<std::string> Script::OutputFiles() const {
  std::vector<std::string> files;
  files.reserve(outputs_.size());
  for (const ScriptAction& action : outputs_) {
    // outputs_ may hold one file under two kinds, say `text a` and `state a`, so names are
    // compared again here.
    if (std::find(files.begin(), files.end(), action.argument) == files.end()) {
      files.push_back(action.argument);
    }
  }
  return files;
}

// Starts the source over with a cursor of its own, so it must not be called while another cursor
// is still reading this script.
std::vector<ScriptAction> Script::Actions() const {
  std::vector<ScriptAction> actions;
  ScriptCursor cursor(*this);
  while (auto action = cursor.Next()) actions.push_back(std::move(*action));
  return actions;
}

namespace {

// The actions of one line, into `actions`: none for a blank line or a comment.
void ParseLine(std::string_view text, int line, const std::string& name,
               std::vector<ScriptAction>& actions) {
  // The cursor reuses one vector for all its lines; without this, a blank line would play the
  // previous line's actions again.
  actions.clear();
  const auto fail = [&](const std::string& why) { Fail(name, line, why); };
  std::string_view rest = text;
  // The mark is dropped before the search for a NUL, so the column reported does not count it.
  if (line == 1 && rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  if (const std::size_t nul = rest.find('\0'); nul != std::string_view::npos) {
    fail("a NUL byte at column " + std::to_string(nul + 1));
  }
  const std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos || rest[start] == '#') return;
  rest.remove_prefix(start);
  const std::size_t split = std::min(rest.find_first_of(" \t"), rest.size());
  const std::string_view word = rest.substr(0, split);
  const std::string command = Lower(word);
  // The text of `type` starts after the one blank that ends the command.
  const std::string_view argument = rest.substr(std::min(split + 1, rest.size()));
  // For every command but `type`, which takes the argument raw: `wait 5 # pause` leaves `5` here.
  const std::string_view value = Trimmed(WithoutComment(argument));
  const auto push = [&](ScriptAction action) {
    action.line = line;
    actions.push_back(std::move(action));
  };
  if (command == "wait") {
    long long ticks = -1;
    // The number must fill the whole value, so `5x` and `5 6` are refused, as is an empty value,
    // for which from_chars reports an error.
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
      // `down 57` gets the hint to write #57. `down 5` never comes here, because it names the
      // digit key.
      if (AllDigits(value) && value.size() <= 3) {
        why += " (a scan code is written #" + std::string(value) + ")";
      }
      fail(why);
    }
    const bool down = command == "down";
    push(Key(*scanCode, down));
    if (down) {
      // `down a` becomes two actions of the same line: key 30 down, then the text `a`.
      if (std::string typed = TextOfScan(*scanCode); !typed.empty()) {
        push(WithArgument(ScriptAction::Kind::kText, std::move(typed)));
      }
    }
  } else if (command == "type") {
    // Kept as one action whatever its length; the cursor spells it out. An empty text yields no
    // action.
    if (!argument.empty()) push(WithArgument(ScriptAction::Kind::kType, std::string(argument)));
  } else if (command == "shot" || command == "text" || command == "state") {
    // Only the ends were trimmed, so a file name may have blanks inside.
    if (value.empty()) fail(command + " needs a file name");
    const ScriptAction::Kind kind = command == "shot"   ? ScriptAction::Kind::kShot
                                    : command == "text" ? ScriptAction::Kind::kScreenText
                                                        : ScriptAction::Kind::kState;
    push(WithArgument(kind, std::string(value)));
  } else {
    fail("unknown command " + Quoted(word));
  }
}

bool WritesAFile(ScriptAction::Kind kind) {
  return kind == ScriptAction::Kind::kShot || kind == ScriptAction::Kind::kScreenText ||
         kind == ScriptAction::Kind::kState;
}

std::string Label(const std::string& name) {
  return "script " + files::Printable(name);
}

}  // namespace

ScriptCursor::ScriptCursor(const Script& script) : script_(&script) {
  if (script.source_) {
    try {
      input_ = &script.source_->Again();
    } catch (const inputs::ReadError& error) {
      throw ScriptError(error.what());
    }
  }
  // One action is always fetched ahead, so AtEnd can answer without reading. For the empty script
  // input_ is null and the cursor starts at its end.
  ahead_ = Fetch();
}

std::optional<ScriptAction> ScriptCursor::Next() {
  std::optional<ScriptAction> action = std::move(ahead_);
  // Moving from an optional does not empty it. The reset makes AtEnd true at the end, and keeps a
  // taken action from being given again if Fetch throws.
  ahead_.reset();
  if (action) ahead_ = Fetch();
  return action;
}

// Takes the next action from the innermost place that has one: the `type` being spelt out, then
// the rest of the current line, then a new line. Each `continue` goes back to that order, so blank
// lines and finished texts pass without an action.
std::optional<ScriptAction> ScriptCursor::Fetch() {
  try {
    for (;;) {
      if (typing_) {
        const std::string& text = typing_->argument;
        if (offset_ >= text.size()) {
          typing_.reset();
          continue;
        }
        const std::size_t length = CharacterLength(text, offset_);
        const std::string_view character = std::string_view(text).substr(offset_, length);
        const auto scanCode = ScanOfCharacter(character);
        ScriptAction action;
        // The phase moves on before its case runs, so a `continue` skips just that step. `a` gives
        // key 30 down, its text, a tick, key 30 up, a tick; a character without a key gives its
        // text and two ticks.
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
            // Only the last phase advances the offset: the earlier ones must all find the same
            // character.
            offset_ += length;
            phase_ = 0;
            break;
        }
        action.line = typing_->line;
        return action;
      }
      if (taken_ < lineActions_.size()) {
        ScriptAction& action = lineActions_[taken_++];
        // `action` is a reference into the vector, so the move must be written out. taken_ is
        // already past the element, which is not read again.
        if (action.kind != ScriptAction::Kind::kType) return std::move(action);
        typing_ = std::move(action);
        offset_ = 0;
        phase_ = 0;
        continue;
      }
      if (input_ == nullptr || !ReadLine(*input_, text_, line_ + 1, script_->Name())) {
        return std::nullopt;
      }
      // Counted only after a successful read, so at the end line_ stays on the last line.
      ++line_;
      ParseLine(text_, line_, script_->Name(), lineActions_);
      taken_ = 0;
    }
  } catch (const inputs::ReadError& error) {
    throw ScriptError(error.what());
  }
}

// Each line's actions are dropped once looked at, apart from the file commands. The source is used
// in a fixed order: First, reading to the end, EndFirst, and later Again from a cursor.
Script ParseScript(inputs::Rereadable source, const std::string& name) {
  std::vector<ScriptAction> outputs;
  std::set<std::string> written;
  int firstInputLine = 0;
  try {
    std::streambuf& input = source.First();
    std::string text;
    std::vector<ScriptAction> actions;
    for (int line = 1; ReadLine(input, text, line, name); ++line) {
      ParseLine(text, line, name, actions);
      for (ScriptAction& action : actions) {
        // One command of each kind for each file: two kinds on one file are one run's mistake,
        // which the caller looks for.
        const std::string kindAndFile =
            std::to_string(static_cast<int>(action.kind)) + ' ' + action.argument;
        // The key is built before the action is moved away. insert runs only for file commands,
        // and its result is false for a pair already seen, so a repeated `shot a.png` is listed
        // once.
        if (WritesAFile(action.kind) && written.insert(kindAndFile).second) {
          // kKey stands for both `down` and `up`, so either can set the line. As lines start at 1,
          // 0 means none yet.
          outputs.push_back(std::move(action));
        } else if (firstInputLine == 0 && (action.kind == ScriptAction::Kind::kKey ||
                                           action.kind == ScriptAction::Kind::kType)) {
          firstInputLine = line;
        }
      }
    }
    source.EndFirst();
  } catch (const inputs::ReadError& error) {
    throw ScriptError(error.what());
  }
  return {name, std::move(source), std::move(outputs), firstInputLine};
}

Script ParseScript(std::istream& input, const std::string& name) {
  // An optional lets the source be built inside the try and used after it; the other ParseScript
  // turns its own read errors into ScriptError.
  std::optional<inputs::Rereadable> source;
  try {
    source.emplace(input, Label(name));
  } catch (const inputs::ReadError& error) {
    throw ScriptError(error.what());
  }
  return ParseScript(std::move(*source), name);
}

}  // namespace estirpe::host::headless
