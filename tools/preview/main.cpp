// estirpe_preview DATA_DIR OUT_DIR: reads the built T1.CMP, T2.CMP and T3.CMP the way the game
// does and writes, enlarged with the monitor's pixel shape, for review by eye:
//   sheet.png  every image of T3.CMP at its bank offset and size, in the game's palette
//              (yellow field) and in the title's (black)
//   T1.png     the playfield in the game's palette
//   T2.png     the title picture in the title's palette

#include <array>
#include <exception>
#include <filesystem>
#include <iostream>

#include "BuiltData.h"
#include "Canvas.h"
#include "Sheet.h"
#include "graphics/BankMap.h"
#include "host/headless/PngWriter.h"
#include "platform/Renderer.h"

namespace {

namespace pv = estirpe::preview;

// The colour-select values the game and the title screen set: palette 1, intensified, with a
// yellow or a black background.
constexpr std::uint8_t kGameColorSelect = 0x3E;
constexpr std::uint8_t kTitleColorSelect = 0x30;

pv::Palette PaletteOf(std::uint8_t colorSelect) {
  const std::array<int, 4> colours = estirpe::platform::GraphicsPalette(colorSelect);
  pv::Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = estirpe::platform::kCgaColours[static_cast<std::size_t>(colours[i])];
  }
  return palette;
}

void WriteScreen(const std::filesystem::path& dataDir, const char* dosName,
                 const pv::Palette& palette, const std::filesystem::path& out) {
  estirpe::platform::Memory bank;
  pv::LoadAndUnpack(dataDir, dosName, estirpe::graphics::kPictureArea, bank);
  const pv::Picture screen = pv::ScreenAt(bank, estirpe::graphics::kPictureArea);
  pv::Canvas canvas(screen.width * pv::kScaleX, screen.height * pv::kScaleY, 0);
  canvas.Draw(screen, palette, 0, 0);
  estirpe::host::headless::WritePng(out.string(), canvas.Frame());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: estirpe_preview DATA_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path dataDir = argv[1];
    const std::filesystem::path outDir = argv[2];
    std::filesystem::create_directories(outDir);
    const pv::Palette game = PaletteOf(kGameColorSelect);
    const pv::Palette title = PaletteOf(kTitleColorSelect);

    estirpe::platform::Memory bank;
    pv::LoadAndUnpack(dataDir, ".\\T3.CMP", 0, bank);
    estirpe::host::headless::WritePng(
        (outDir / "sheet.png").string(),
        pv::BuildSheet(bank, {{"T3.CMP - game palette: 0 yellow, 1 light cyan, 2 light magenta, "
                               "3 white",
                               game},
                              {"T3.CMP - title palette: 0 black, 1 light cyan, 2 light magenta, "
                               "3 white",
                               title}}));
    WriteScreen(dataDir, ".\\T1.CMP", game, outDir / "T1.png");
    WriteScreen(dataDir, ".\\T2.CMP", title, outDir / "T2.png");
  } catch (const std::exception& error) {
    std::cerr << "estirpe_preview: error: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
