#pragma once
// Where the data files are read from when the command line does not say.

#include <filesystem>

namespace estirpe::app {

// The current folder when it holds all four data files (in any letter case), as a player who
// owns them keeps them beside the game; else the data built beside the program or installed
// with it under share/.
std::filesystem::path DefaultDataDirectory();

}  // namespace estirpe::app
