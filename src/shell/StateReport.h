#pragma once

#include <string>

#include "shell/Program.h"

namespace estirpe::shell {

// The program's variables as one JSON object, under the names the routines use.
std::string StateJson(const Program& program);

}  // namespace estirpe::shell
