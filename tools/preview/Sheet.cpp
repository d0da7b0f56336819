/*
 * Composes the sheet in two steps. Arrange first places the sprites in rows and measures the area
 * they need, and BuildSheet sizes the canvas from that. It then repeats the same layout once for
 * each palette section, one below the other, decoding the sprites from the bank as it draws.
 */
#include "Sheet.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "mkdata/GraphicsBank.h"

namespace estirpe::preview {

namespace {

constexpr std::uint32_t kSheetColour = 0x404040;
constexpr std::uint32_t kLabelColour = 0xFFFFFF;
constexpr std::uint32_t kDetailColour = 0xAAAAAA;
constexpr int kMargin = 24;
constexpr int kGap = 24;
constexpr int kLabelScale = 2;
constexpr int kLabelLine = 8 * kLabelScale + 4;
// Room above an image for two lines of text, the name and the detail: 2 * 20 + 4 = 44 pixels.
constexpr int kLabelHeight = 2 * kLabelLine + 4;
constexpr int kTitleHeight = 8 * kLabelScale + 16;

// Images that begin a new row of the sheet, so that the frames of one figure sit together.
bool StartsRow(std::string_view name) {
  return name == "player_right_0" || name == "player_left_0" || name == "woman_right_0" ||
         name == "star";
}

struct Cell {
  // Points into the constant kSprites table, so it stays valid after Arrange returns.
  const mkdata::SpriteSlot* slot;
  int x;
  int y;
};

struct Layout {
  std::vector<Cell> cells;  // relative to the top left of a section's image area
  int width = 0;
  int height = 0;
};

int LabelWidth(std::string_view text) {
  return static_cast<int>(text.size()) * 8 * kLabelScale;
}

std::string Detail(const mkdata::SpriteSlot& slot) {
  return std::to_string(slot.offset) + "  " + std::to_string(slot.lines) + "x" +
         std::to_string(slot.words);
}

Layout Arrange() {
  Layout layout;
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (const mkdata::SpriteSlot& slot : mkdata::kSprites) {
    // Without the x > 0 test the very first sprite would also start a new row and leave an empty
    // gap of 24 pixels at the top.
    if (StartsRow(slot.name) && x > 0) {
      y += rowHeight + kGap;
      x = 0;
      rowHeight = 0;
    }
    layout.cells.push_back({&slot, x, y});
    // A cell is as wide as its widest part, so labels never run into the next one: woman_right_0
    // is 24 * 5 = 120 pixels wide, but its 13-character name needs 208.
    const int width =
        std::max({slot.Width() * kScaleX, LabelWidth(slot.name), LabelWidth(Detail(slot))});
    x += width + kGap;
    rowHeight = std::max(rowHeight, kLabelHeight + slot.lines * kScaleY);
    // x already includes the gap after this cell, which must not count towards the width.
    layout.width = std::max(layout.width, x - kGap);
  }
  // The last row has no successor to add its height to y, so it is added here.
  layout.height = y + rowHeight;
  return layout;
}

}  // namespace

host::Frame BuildSheet(const platform::Memory& bank, const std::vector<PaletteSection>& sections) {
  const Layout layout = Arrange();
  // The two gaps at the end separate a section from the next title.
  const int sectionHeight = kTitleHeight + layout.height + 2 * kGap;
  Canvas canvas(layout.width + 2 * kMargin,
                2 * kMargin + static_cast<int>(sections.size()) * sectionHeight, kSheetColour);
  int top = kMargin;
  for (const PaletteSection& section : sections) {
    canvas.Text(section.title, kMargin, top, kLabelColour, kLabelScale);
    const int imagesTop = top + kTitleHeight;
    for (const Cell& cell : layout.cells) {
      const mkdata::SpriteSlot& slot = *cell.slot;
      const int x = kMargin + cell.x;
      const int y = imagesTop + cell.y;
      canvas.Text(slot.name, x, y, kLabelColour, kLabelScale);
      canvas.Text(Detail(slot), x, y + kLabelLine, kDetailColour, kLabelScale);
      canvas.Draw(SpriteAt(bank, slot.offset, slot.lines, slot.words), section.palette, x,
                  y + kLabelHeight);
    }
    top += sectionHeight;
  }
  return canvas.Frame();
}

}  // namespace estirpe::preview
