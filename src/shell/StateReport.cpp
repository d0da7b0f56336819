#include "shell/StateReport.h"

#include <cstdio>
#include <string>
#include <utility>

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
  void Add(std::string_view name, long value) {
    fields_.push_back({std::string(name), std::to_string(value)});
  }
  void Add(std::string_view name, std::string_view cp437) {
    fields_.push_back({std::string(name), Quoted(cp437)});
  }
  template <typename Array>
  void AddArray(std::string_view name, const Array& values) {
    std::string text = "[";
    for (std::size_t i = 1; i < values.size(); ++i) {
      if (i > 1) text += ", ";
      if constexpr (std::is_same_v<typename Array::value_type, std::string>) {
        text += Quoted(values[i]);
      } else {
        text += std::to_string(values[i]);
      }
    }
    fields_.push_back({std::string(name), text + "]"});
  }
  std::vector<StateField> Take() { return std::move(fields_); }

 private:
  std::vector<StateField> fields_;
};

}  // namespace

std::vector<StateField> StateFields(const Program& program) {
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
  return json.Take();
}

std::string StateJson(const Program& program) {
  std::string text;
  for (const StateField& field : StateFields(program)) {
    text += (text.empty() ? "{\n  \"" : ",\n  \"") + field.name + "\": " + field.value;
  }
  return text + "\n}";
}

std::string GameStanding(const Program& program) {
  if (program.screen != Screen::kGame && program.screen != Screen::kEnd) return "";
  return "score " + std::to_string(program.game.score) + ", lives " +
         std::to_string(program.game.lives);
}

}  // namespace estirpe::shell
