#pragma once
// Where the data files are read from when the command line does not say.

#include <array>
#include <filesystem>
#include <string_view>

namespace estirpe::app {

// The four data files, by the names the program asks for.
inline constexpr std::array<std::string_view, 4> kDataFiles = {"T1.CMP", "T2.CMP", "T3.CMP",
                                                               "TECLAINT.BIN"};

// The place in kDataFiles of the data file a file of this name would be read as, whatever the
// letter case; -1 when it is none of them.
int DataFileIndex(std::string_view name);

// The current folder when it holds all four data files (in any letter case), as a player who
// owns them keeps them beside the game; else the data installed with the program under share/;
// else the data files beside the program (a Windows folder); else the data built beside it.
std::filesystem::path DefaultDataDirectory();

}  // namespace estirpe::app
