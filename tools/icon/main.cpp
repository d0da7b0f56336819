// estirpe_icons ASSETS_DIR OUT_DIR: the program's icon at every size the desktop asks for,
// from the game's picture of the caveman (hand-drawn smaller ones where he would not fit):
//   OUT_DIR/<N>x<N>/apps/estirpe.png   for N = 16, 32, 48, 64, 128 and 256
//   OUT_DIR/estirpe.ico                all of them in one, for Windows
//   OUT_DIR/WindowIcon.inc             the 48x48 one as ARGB numbers, for the window
// and the web page's, for its manifest and the browser's tab:
//   OUT_DIR/web/icon-192.png, icon-512.png        the caveman on nothing
//   OUT_DIR/web/icon-maskable-512.png            inside the safe circle, on black
//   OUT_DIR/web/favicon.ico                      the 16, 32 and 48 ones above

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "IcoFile.h"
#include "IconArt.h"
#include "RgbaPng.h"

namespace {

namespace fs = std::filesystem;
using estirpe::icon::Icon;

constexpr int kWindowIconSize = 48;
constexpr const char* kCaveman = "images/player_right_0.txt";
constexpr int kCavemanWidth = 40;
constexpr int kCavemanHeight = 43;

// Where each size is drawn from.
struct Source {
  int size;
  const char* file;  // under ASSETS_DIR
  int width;
  int height;
};
constexpr Source kSources[] = {
    {16, "icon/caveman_16.txt", 16, 16},
    {32, "icon/caveman_32.txt", 32, 32},
    {48, kCaveman, kCavemanWidth, kCavemanHeight},
    {64, kCaveman, kCavemanWidth, kCavemanHeight},
    {128, kCaveman, kCavemanWidth, kCavemanHeight},
    {256, kCaveman, kCavemanWidth, kCavemanHeight},
};
constexpr int kFaviconSizes[] = {16, 32, 48};

void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteWindowIcon(const fs::path& path, const Icon& icon) {
  std::ofstream out(path);
  out << "// Made by estirpe_icons from the game's art: " << icon.size << "x" << icon.size
      << " ARGB.\n";
  for (std::size_t i = 0; i < icon.argb.size(); ++i) {
    out << "0x" << std::hex << icon.argb[i] << (i % 8 == 7 ? ",\n" : ", ");
  }
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteWebIcons(const fs::path& assets, const fs::path& folder,
                   const std::map<int, std::vector<unsigned char>>& desktop) {
  fs::create_directories(folder);
  const estirpe::mkdata::Grid caveman =
      estirpe::mkdata::ReadGrid(assets / kCaveman, kCavemanWidth, kCavemanHeight);
  for (const int size : {192, 512}) {
    WriteBytes(folder / ("icon-" + std::to_string(size) + ".png"),
               estirpe::icon::EncodeRgbaPng(estirpe::icon::MakeIcon(caveman, size)));
  }
  WriteBytes(folder / "icon-maskable-512.png",
             estirpe::icon::EncodeRgbaPng(estirpe::icon::MakeMaskableIcon(caveman, 512)));
  std::vector<estirpe::icon::IcoImage> favicon;
  for (const int size : kFaviconSizes) favicon.push_back({size, desktop.at(size)});
  WriteBytes(folder / "favicon.ico", estirpe::icon::MakeIco(favicon));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: estirpe_icons ASSETS_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const fs::path assets = argv[1];
    const fs::path out = argv[2];
    std::vector<estirpe::icon::IcoImage> windowsIcon;
    std::map<int, std::vector<unsigned char>> pngs;
    for (const Source& source : kSources) {
      const Icon icon = estirpe::icon::MakeIcon(
          estirpe::mkdata::ReadGrid(assets / source.file, source.width, source.height),
          source.size);
      std::string size = std::to_string(source.size);
      size += "x";
      size += std::to_string(source.size);
      const fs::path folder = out / size / "apps";
      fs::create_directories(folder);
      std::vector<unsigned char> png = estirpe::icon::EncodeRgbaPng(icon);
      WriteBytes(folder / "estirpe.png", png);
      windowsIcon.push_back({source.size, png});
      pngs.emplace(source.size, std::move(png));
      if (source.size == kWindowIconSize) WriteWindowIcon(out / "WindowIcon.inc", icon);
    }
    WriteBytes(out / "estirpe.ico", estirpe::icon::MakeIco(windowsIcon));
    WriteWebIcons(assets, out / "web", pngs);
  } catch (const std::exception& error) {
    std::cerr << "estirpe_icons: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
