#include "shell/StateReport.h"

#include <cstdio>
#include <sstream>

#include "platform/Cp437.h"

namespace estirpe::shell {

namespace {

std::string Quoted(std::string_view cp437) {
  std::string text = "\"";
  for (const char c : platform::Cp437ToUtf8(cp437)) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      text += escaped;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

class JsonObject {
 public:
  void Add(std::string_view name, long value) { Field(name) << value; }
  void Add(std::string_view name, std::string_view cp437) { Field(name) << Quoted(cp437); }
  template <typename Array>
  void AddArray(std::string_view name, const Array& values) {
    std::ostream& out = Field(name);
    out << '[';
    for (std::size_t i = 1; i < values.size(); ++i) {
      if (i > 1) out << ", ";
      if constexpr (std::is_same_v<typename Array::value_type, std::string>) {
        out << Quoted(values[i]);
      } else {
        out << values[i];
      }
    }
    out << ']';
  }
  std::string Text() const { return out_.str() + "\n}"; }

 private:
  std::ostream& Field(std::string_view name) {
    out_ << (first_ ? "{\n  \"" : ",\n  \"") << name << "\": ";
    first_ = false;
    return out_;
  }

  std::ostringstream out_;
  bool first_ = true;
};

}  // namespace

std::string StateJson(const Program& program) {
  JsonObject json;
  json.Add("screen", ScreenName(program.screen));
  json.Add("videoMode", static_cast<long>(program.machine.Video().Mode()));
  json.Add("colorSelect", program.machine.ReadColorSelect());
  json.AddArray("keyAddr", program.shell.keyAddr);
  json.Add("keyTableBase", program.shell.keyTableBase);
  json.Add("menuKey", program.shell.menuKey);
  json.Add("musicString", program.shell.musicString);
  json.AddArray("recordScore", program.records.recordScore);
  json.AddArray("recordName", program.records.recordName);
  json.Add("playerName", program.playerName);
  const game::GameState& g = program.game;
#define ESTIRPE_FIELD(name) json.Add(#name, g.name)
  ESTIRPE_FIELD(women);
  ESTIRPE_FIELD(children);
  ESTIRPE_FIELD(food);
  ESTIRPE_FIELD(lives);
  ESTIRPE_FIELD(score);
  ESTIRPE_FIELD(starveTimer);
  ESTIRPE_FIELD(eatTimer);
  ESTIRPE_FIELD(birthTimer);
  ESTIRPE_FIELD(leaveTimer);
  ESTIRPE_FIELD(playerRow);
  ESTIRPE_FIELD(playerCol);
  ESTIRPE_FIELD(facingLeft);
  ESTIRPE_FIELD(playerFrame);
  ESTIRPE_FIELD(playerSprite);
  ESTIRPE_FIELD(playerOldRow);
  ESTIRPE_FIELD(playerOldCol);
  ESTIRPE_FIELD(playerOldFrame);
  ESTIRPE_FIELD(playerOldSprite);
  ESTIRPE_FIELD(playerMoved);
  ESTIRPE_FIELD(clubTimer);
  ESTIRPE_FIELD(carrying);
  ESTIRPE_FIELD(carriedRow);
  ESTIRPE_FIELD(carriedCol);
  ESTIRPE_FIELD(carriedSprite);
  ESTIRPE_FIELD(leaverRow);
  ESTIRPE_FIELD(leaverCol);
  ESTIRPE_FIELD(womanRow);
  ESTIRPE_FIELD(womanCol);
  ESTIRPE_FIELD(womanDir);
  ESTIRPE_FIELD(womanDy);
  ESTIRPE_FIELD(womanFrame);
  ESTIRPE_FIELD(bigBeastRow);
  ESTIRPE_FIELD(bigBeastCol);
  ESTIRPE_FIELD(bigBeastDir);
  ESTIRPE_FIELD(bigBeastDy);
  ESTIRPE_FIELD(smallBeastRow);
  ESTIRPE_FIELD(smallBeastCol);
  ESTIRPE_FIELD(smallBeastDir);
  ESTIRPE_FIELD(smallBeastDy);
  ESTIRPE_FIELD(foodItemRow);
  ESTIRPE_FIELD(foodItemCol);
  ESTIRPE_FIELD(boxRow);
  ESTIRPE_FIELD(boxCol);
  ESTIRPE_FIELD(boxHeight);
  ESTIRPE_FIELD(boxWidth);
  ESTIRPE_FIELD(boxHit);
#undef ESTIRPE_FIELD
  return json.Text();
}

}  // namespace estirpe::shell
