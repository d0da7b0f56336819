// The viewer's strip in the window: its longest lines, drawn in the program's own font, show
// whole below the picture at every size the window opens at and at any size it is given.
// With ESTIRPE_STRIP_SHOTS naming a folder, each window is also written there as a PNG.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/StatusText.h"
#include "host/files/OutputFile.h"
#include "host/headless/PngWriter.h"
#include "host/sdl/SdlHost.h"
#include "host/sdl/StatusBar.h"
#include "support/Platform.h"

namespace estirpe::host::sdl {
namespace {

// The longest lines the viewer shows: an hour's replay sought with a place typed and the keys
// shown, and a game taken over and recorded under a long name; a short one.
const std::vector<std::string> kLines = {
    "REPETICI\u00d3N  1:00:00 / 1:00:00  tic 65543 de 65543  buscando\u2026  ir a: 1:00:00_  "
    "teclas: Q A O P Espacio F1 \u2191 \u2193 \u2190 \u2192",
    "REPETICI\u00d3N  59:59 / 1:00:00  tic 65524 de 65543  x m\u00e1x",
    "JUEGAS T\u00da desde el tic 65543  grabando en partida-tomada-de-una-repeticion.rec",
    "REPETICI\u00d3N  0:11 / 1:00  tic 209 de 1092  x1/4",
};

std::size_t Lit(const Frame& frame) {
  return static_cast<std::size_t>(
      std::count(frame.pixels.begin(), frame.pixels.end(), app::kStatusColour));
}

class StatusStripTest : public ::testing::TestWithParam<RendererChoice> {
 protected:
  void SetUp() override {
    estirpe::testing::SetEnvironment("SDL_AUDIODRIVER", "dummy");
    estirpe::testing::SetEnvironment("SDL_VIDEODRIVER",
                                     GetParam() == RendererChoice::kGpu ? "offscreen" : "dummy");
  }
};

TEST_P(StatusStripTest, TheWholeLineShowsAtEveryScale) {
  const char* shots = std::getenv("ESTIRPE_STRIP_SHOTS");
#ifdef __SANITIZE_ADDRESS__
  if (GetParam() == RendererChoice::kGpu) GTEST_SKIP() << "GL under the leak checker";
#endif
  // Direct3D under Wine is this machine's GL in software: what it draws is Wine's to answer for.
  if (estirpe::testing::kWindows && GetParam() == RendererChoice::kGpu) {
    GTEST_SKIP() << "on Windows: Direct3D under Wine";
  }
  for (int scale = 1; scale <= 4; ++scale) {
    SdlOptions options;
    options.scale = scale;
    options.mute = true;
    options.renderer = GetParam();
    options.statusText = app::StatusText;
    SdlHost host(options);
    if (host.DrawsOnGpu() != (GetParam() == RendererChoice::kGpu)) GTEST_SKIP() << "no GPU here";
    // A black picture: whatever is lit is the line.
    host.Present(Frame{320, 200, std::vector<std::uint32_t>(std::size_t{320} * 200, 0)});
    for (std::size_t i = 0; i < kLines.size(); ++i) {
      SCOPED_TRACE("scale " + std::to_string(scale) + ", line " + std::to_string(i));
      host.ShowStatus(kLines[i]);
      const Frame shown = host.Capture();
      ASSERT_EQ(shown.width, 320 * scale);
      // Each character's lit pixels blown up by a whole number, none cut off.
      const std::size_t drawn = Lit(app::StatusText(kLines[i]));
      const std::size_t lit = Lit(shown);
      bool whole = false;
      for (std::size_t by = 1; by <= 3; ++by) whole = whole || lit == drawn * by * by;
      EXPECT_TRUE(whole) << lit << " lit, " << drawn << " drawn";
      if (shots != nullptr) {
        files::WriteFile(std::string(shots) + "/strip-" + (host.DrawsOnGpu() ? "gpu" : "cpu") +
                             "-x" + std::to_string(scale) + "-" + std::to_string(i) + ".png",
                         headless::EncodePng(shown), files::OutputFile::Start::kEmpty);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, StatusStripTest,
                         ::testing::Values(RendererChoice::kSoftware, RendererChoice::kGpu),
                         [](const auto& info) {
                           return info.param == RendererChoice::kGpu ? "OnTheGpu" : "InSoftware";
                         });

// The words of `line` as the window draws them.
StatusWords WordsOf(const std::string& line) {
  StatusWords words;
  words.space = app::StatusText(" ").width;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find("  ", at);
    if (end == std::string::npos) end = line.size();
    std::vector<Frame> field;
    for (std::size_t word = at; word < end;) {
      std::size_t blank = std::min(line.find(' ', word), end);
      if (blank > word) field.push_back(app::StatusText(line.substr(word, blank - word)));
      word = blank + 1;
    }
    words.fields.push_back(std::move(field));
    at = end == line.size() ? end : line.find_first_not_of(' ', end);
  }
  return words;
}

TEST(StatusLayoutTest, EveryWordLiesInTheStripAtAnySize) {
  for (const std::string& line : kLines) {
    const StatusWords words = WordsOf(line);
    for (int width = 320; width <= 2000; width += 23) {
      for (const int height : {240, 300, 480, 600, 720, 961, 1080, width * 3 / 4, width / 2}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ": " + line);
        const StatusLayout status = LayOutStatus(words, width, height);
        ASSERT_GT(status.strip.h, 0);
        ASSERT_LE(status.strip.h, height / 3) << "the picture keeps the most of the output";
        // Every column of every word, once.
        std::vector<const Frame*> all;
        for (const auto& field : words.fields) {
          for (const Frame& word : field) all.push_back(&word);
        }
        std::vector<int> columns(all.size(), 0);
        for (const StatusPiece& piece : status.pieces) {
          ASSERT_LT(piece.word, all.size());
          EXPECT_EQ(piece.from, columns[piece.word]);
          columns[piece.word] += piece.width;
          const int left = status.line.x + piece.x * status.scale;
          const int top = status.line.y + piece.y * status.scale;
          EXPECT_GE(left, 0);
          EXPECT_LE(left + piece.width * status.scale, width);
          EXPECT_GE(top, status.strip.y);
          EXPECT_LE(top + all[piece.word]->height * status.scale, status.strip.y + status.strip.h);
        }
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(columns[i], all[i]->width);
      }
    }
  }
}

}  // namespace
}  // namespace estirpe::host::sdl
