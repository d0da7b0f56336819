// Writing text and numbers on the text and graphics screens, and line input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Font8x8.h"
#include "platform/Machine.h"
#include "platform/Renderer.h"
#include "platform/ScreenText.h"
#include "support/FakeHost.h"

namespace estirpe::platform {
namespace {

using testing::FakeHost;

std::string Row(const Video& video, int row) {
  std::string text;
  for (int column = 1; column <= video.Columns(); ++column) {
    text += static_cast<char>(video.CharAt(row, column));
  }
  return text;
}

TEST(TextOutput, WrapsPastTheLastColumnAndScrollsOnlyWhenWritingPastTheLastRow) {
  Video video;
  video.SetTextMode(40);
  video.Locate(1, 38);
  video.Print("ABCDE");
  EXPECT_EQ(Row(video, 1).substr(37), "ABC");
  EXPECT_EQ(Row(video, 2).substr(0, 3), "DE ");
  video.Locate(25, 39);
  video.Print("XY");  // fills the last cell: nothing scrolls yet
  EXPECT_EQ(Row(video, 25).substr(38), "XY");
  EXPECT_EQ(Row(video, 1).substr(37), "ABC");
  video.Print("Z");
  EXPECT_EQ(Row(video, 24).substr(38), "XY");
  EXPECT_EQ(Row(video, 25).substr(0, 2), "Z ");
  EXPECT_EQ(Row(video, 1).substr(0, 2), "DE");
}

TEST(TextOutput, AttributesCarryColoursAndBlink) {
  Video video;
  video.SetTextMode(40);
  video.SetTextColors(28, 12);  // blinking light red on a background seen as red
  video.Print("?");
  EXPECT_EQ(video.AttributeAt(1, 1), 0x80 | 4 << 4 | 12);
  video.SetTextMode(40);
  EXPECT_EQ(video.AttributeAt(1, 1), 0x07);  // a mode change: light grey on black
}

TEST(TextOutput, NumbersHaveASignOrBlankAndATrailingBlank) {
  struct Case {
    int value;
    const char* text;
  };
  for (const Case c :
       {Case{0, " 0 "}, Case{250, " 250 "}, Case{-5, "-5 "}, Case{-32768, "-32768 "}}) {
    Video video;
    video.SetTextMode(40);
    video.PrintNumber(c.value);
    EXPECT_EQ(Row(video, 1).substr(0, std::string(c.text).size()), c.text);
  }
  Video video;
  video.SetTextMode(40);
  video.Locate(1, 38);
  video.PrintNumber(123);  // five characters do not fit in three columns
  EXPECT_EQ(Row(video, 1).substr(37), "   ");
  EXPECT_EQ(Row(video, 2).substr(0, 5), " 123 ");
}

TEST(TextOutput, GraphicsCellsTakeTheTextColourAndReadBack) {
  Video video;
  video.SetGraphicsMode();
  video.Memory().Fill(0xFF);
  video.SetGraphicsTextColor(2);
  video.Locate(25, 1);
  video.Print("MUJERES:");
  // The cell is replaced whole: glyph pixels in colour 2, the others 0.
  const auto glyph = Glyph('M');
  const std::uint16_t topLine = 0x0000 + 80 * (192 / 2);
  std::uint8_t expected = 0;
  for (int bit = 0; bit < 4; ++bit) {
    expected = static_cast<std::uint8_t>(expected << 2 | ((glyph[0] >> (7 - bit) & 1) ? 2 : 0));
  }
  EXPECT_EQ(video.Memory()[topLine], expected);
  const std::string text = ScreenText(video);
  const std::size_t lastRow = text.rfind('\n', text.size() - 2) + 1;
  EXPECT_EQ(text.substr(lastRow, 10), "MUJERES:##");
  EXPECT_EQ(text.substr(0, 2), "##");  // the rest still holds 0xFF: colour 3 everywhere
}

TEST(Render, FrameSizeFollowsTheMode) {
  Video video;
  video.SetTextMode(80);
  EXPECT_EQ(Render(video, true).width, 640);
  video.SetTextMode(40);
  EXPECT_EQ(Render(video, true).width, 320);
  video.SetGraphicsMode();
  const host::Frame frame = Render(video, true);
  EXPECT_EQ(frame.width * frame.height, 320 * 200);
}

TEST(Render, ColourSelectChoosesPaletteIntensityAndBackground) {
  EXPECT_EQ(GraphicsPalette(0x30), (std::array<int, 4>{0, 11, 13, 15}));
  EXPECT_EQ(GraphicsPalette(0x3E), (std::array<int, 4>{14, 11, 13, 15}));
  EXPECT_EQ(GraphicsPalette(0x21), (std::array<int, 4>{1, 3, 5, 7}));
  EXPECT_EQ(GraphicsPalette(0x00), (std::array<int, 4>{0, 2, 4, 6}));
}

class LineInputTest : public ::testing::Test {
 protected:
  LineInputTest() : machine(host, {}) {
    machine.Video().SetGraphicsMode();
    machine.Video().Locate(16, 5);
  }
  FakeHost host;
  Machine machine;
};

TEST_F(LineInputTest, ValueIsTheTextAfterLeadingBlanksUpToTheFirstComma) {
  struct Case {
    const char* typed;
    const char* value;
  };
  for (const Case c : {Case{"PEDRO", "PEDRO"}, Case{"   ANA MARIA ", "ANA MARIA "},
                       Case{"UNO,DOS", "UNO"}, Case{"", ""}, Case{" ,X", ""}}) {
    host.Type(host.Now(), c.typed);
    host.Key(host.Now(), 28, true);
    EXPECT_EQ(machine.LineInput("INTRODUCE TU NOMBRE: "), c.value) << c.typed;
  }
}

// A host that notes, at each look for input, whether a line input was taking keys.
class ReadingHost : public FakeHost {
 public:
  std::vector<host::Event> TakeEvents(host::Cycles now) override {
    if (machine != nullptr) seen.push_back(machine->ReadingLine());
    return FakeHost::TakeEvents(now);
  }
  const Machine* machine = nullptr;
  std::vector<bool> seen;
};

TEST(LineInputReading, IsSaidOnlyWhileTheLineIsTyped) {
  ReadingHost host;
  Machine machine(host, {});
  host.machine = &machine;
  machine.Delay(0.1);
  EXPECT_FALSE(machine.ReadingLine());
  host.Type(host.Now() + host::kCyclesPerTick, "AB");
  host.Key(host.Now() + 2 * host::kCyclesPerTick, 28, true);
  host.seen.clear();
  EXPECT_EQ(machine.LineInput(""), "AB");
  ASSERT_FALSE(host.seen.empty());
  EXPECT_TRUE(host.seen.front());
  EXPECT_FALSE(machine.ReadingLine());
}

TEST_F(LineInputTest, BackspaceAndLeftRemoveOneEscRemovesAll) {
  host.Type(0, "ABC");
  host.Key(0, 14, true);  // Backspace
  host.Type(0, "D");
  host.Key(0, 75, true);  // Left
  host.Type(0, "XYZ");
  host.Key(0, 1, true);  // Esc
  host.Type(0, "OK");
  host.Key(0, 28, true);
  EXPECT_EQ(machine.LineInput("? "), "OK");
  // Echo: prompt and the remaining text; the erased cells are blank again.
  const std::string text = ScreenText(machine.Video());
  const std::string row16 = text.substr(15 * 41, 40);
  EXPECT_EQ(row16.substr(4, 6), "? OK  ");
  EXPECT_EQ(machine.Video().CursorRow(), 17);
  EXPECT_EQ(machine.Video().CursorColumn(), 1);
}

TEST_F(LineInputTest, AccentedCapitalsWithoutACodeBecomePlainCapitals) {
  // One text event a character, as the window sends them. The no-break space is in the code
  // page, so it is itself.
  for (const char* typed : {"Á", "N", "A", "\u00A0", "Ú", "R", "S", "U"}) {
    host.At(0, host::TextEvent{typed});
  }
  host.Key(0, 28, true);
  EXPECT_EQ(machine.LineInput(""), "ANA\xFFURSU");
}

TEST_F(LineInputTest, TakesAtMost255Characters) {
  machine.Video().Locate(1, 1);
  for (int i = 0; i < 300; ++i) host.Type(host::kCyclesPerTick * i / 10, "W");
  host.Key(host::kCyclesPerTick * 40, 28, true);
  EXPECT_EQ(machine.LineInput(""), std::string(255, 'W'));
}

}  // namespace
}  // namespace estirpe::platform
