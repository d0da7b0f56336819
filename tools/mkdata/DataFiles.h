#pragma once
// The four data files of the game, built in memory from the assets folder:
//   screens/T1.txt, screens/T2.txt  -> T1.CMP (playfield), T2.CMP (title)
//   images/<name>.txt               -> T3.CMP (line-offset table and sprites)
//   teclaint/TECLAINT.hex           -> TECLAINT.BIN (keyboard handler, not packed)

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace estirpe::mkdata {

struct DataFile {
  std::string name;
  std::vector<std::uint8_t> bytes;  // header and data, as written
};

// Throws AssetError (or std::runtime_error) on the first bad asset; nothing is written.
std::vector<DataFile> BuildDataFiles(const std::filesystem::path& assetsDir);

}  // namespace estirpe::mkdata
