#pragma once

#include <string>
#include <vector>

#include "shell/Program.h"

namespace estirpe::shell {

// One of the program's variables: its name and its value as JSON text.
struct StateField {
  std::string name;
  std::string value;
};

// The program's variables, in the order the JSON object lists them.
std::vector<StateField> StateFields(const Program& program);

// The program's variables as one JSON object, under the names the routines use.
std::string StateJson(const Program& program);

// "score 15, lives 2" while a game is on (its screen or its end screen); empty otherwise.
std::string GameStanding(const Program& program);

}  // namespace estirpe::shell
