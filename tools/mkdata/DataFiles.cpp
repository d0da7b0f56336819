#include "DataFiles.h"

#include "AssetError.h"
#include "Cga.h"
#include "DataFile.h"
#include "GraphicsBank.h"
#include "Grid.h"
#include "HexBytes.h"
#include "rle/Rle.h"

namespace estirpe::mkdata {

namespace {

// The game prints its status line on video lines 192..199; the playfield keeps them empty so
// the text stands on plain background.
constexpr int kStatusLineTop = 192;

void CheckStatusLineEmpty(const Grid& grid, const std::filesystem::path& file) {
  for (int y = kStatusLineTop; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      if (grid.At(x, y) != 0) {
        throw AssetError(file, "pixel at x " + std::to_string(x) + ", y " + std::to_string(y) +
                                   " is set; lines 192-199 belong to the status line");
      }
    }
  }
}

DataFile PackedFile(const std::string& name, const std::vector<std::uint8_t>& unpacked,
                    const std::filesystem::path& source) {
  const std::vector<std::uint8_t> packed = rle::Pack(unpacked);
  if (packed.size() > kMaxPackedFile) {
    throw AssetError(source, name + " packs to " + std::to_string(packed.size()) +
                                 " bytes, more than the " + std::to_string(kMaxPackedFile) +
                                 " that fit; simplify the picture");
  }
  return {name, WithHeader(packed)};
}

DataFile ScreenFile(const std::string& name, const std::filesystem::path& source,
                    bool isPlayfield) {
  const Grid grid = ReadGrid(source, kScreenWidth, kScreenHeight);
  if (isPlayfield) CheckStatusLineEmpty(grid, source);
  return PackedFile(name, ScreenImage(grid), source);
}

DataFile HandlerFile(const std::filesystem::path& source) {
  const std::vector<std::uint8_t> code = ReadHexBytes(source);
  if (code.empty()) throw AssetError(source, "holds no bytes");
  if (code.size() > kMaxHandlerFile) {
    throw AssetError(source, std::to_string(code.size()) + " bytes, more than the " +
                                 std::to_string(kMaxHandlerFile) +
                                 " that fit before the key table");
  }
  return {"TECLAINT.BIN", WithHeader(code)};
}

}  // namespace

std::vector<DataFile> BuildDataFiles(const std::filesystem::path& assetsDir) {
  std::vector<DataFile> files;
  files.push_back(ScreenFile("T1.CMP", assetsDir / "screens" / "T1.txt", true));
  files.push_back(ScreenFile("T2.CMP", assetsDir / "screens" / "T2.txt", false));
  files.push_back(
      PackedFile("T3.CMP", BuildGraphicsBank(assetsDir / "images"), assetsDir / "images"));
  files.push_back(HandlerFile(assetsDir / "teclaint" / "TECLAINT.hex"));
  return files;
}

}  // namespace estirpe::mkdata
