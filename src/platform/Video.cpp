#include "platform/Video.h"

#include <string>

#include "platform/Font8x8.h"
#include "platform/PlatformError.h"

namespace estirpe::platform {

namespace {

constexpr std::uint8_t kBlank = 0x20;

void RequireRange(int value, int low, int high, const char* what) {
  if (value < low || value > high) {
    throw PlatformError(kIllegalFunctionCall, what, std::to_string(value) + " is out of range");
  }
}

// Video offset of byte column `xbyte` on pixel line `y` of the graphics screen.
std::uint16_t GraphicsOffset(int y, int xbyte) {
  return static_cast<std::uint16_t>(0x2000 * (y % 2) + 80 * (y / 2) + xbyte);
}

}  // namespace

Video::Video() {
  Reset(VideoMode::kText80);
}

void Video::Reset(VideoMode mode) {
  mode_ = mode;
  foreground_ = 7;
  background_ = 0;
  graphicsTextColor_ = 3;
  colorSelect_ = 0x30;
  row_ = 1;
  column_ = 1;
  if (IsText()) {
    for (std::uint16_t i = 0; i < VideoMemory::kSize; i += 2) {
      memory_.Write(i, kBlank);
      memory_.Write(static_cast<std::uint16_t>(i + 1), 0x07);
    }
  } else {
    memory_.Fill(0);
  }
}

void Video::SetTextMode(int columns) {
  if (columns != 40 && columns != 80) {
    throw PlatformError(kIllegalFunctionCall, "text mode width", std::to_string(columns));
  }
  Reset(columns == 40 ? VideoMode::kText40 : VideoMode::kText80);
}

void Video::SetGraphicsMode() {
  Reset(VideoMode::kGraphics);
}

void Video::SetTextColors(int foreground, int background) {
  SetTextForeground(foreground);
  SetTextBackground(background);
}

void Video::SetTextForeground(int foreground) {
  RequireRange(foreground, 0, 31, "text colour");
  foreground_ = foreground;
}

void Video::SetTextBackground(int background) {
  RequireRange(background, 0, 15, "text background");
  background_ = background;
}

void Video::SetGraphicsBackground(int colour) {
  RequireRange(colour, 0, 15, "background colour");
  SetColorSelect(static_cast<std::uint8_t>((colorSelect_ & 0xE0) | colour));
}

void Video::SetPalette(int palette) {
  RequireRange(palette, 0, 1, "palette");
  SetColorSelect(static_cast<std::uint8_t>((colorSelect_ & ~0x20) | (palette << 5)));
}

void Video::SetGraphicsTextColor(int colour) {
  RequireRange(colour, 0, 3, "text colour");
  graphicsTextColor_ = colour;
}

void Video::SetColorSelect(std::uint8_t value) {
  colorSelect_ = static_cast<std::uint8_t>(value & 0x3F);
  memory_.MarkChanged();
}

void Video::Locate(int row, int column) {
  RequireRange(row, 1, kRows, "cursor row");
  RequireRange(column, 1, Columns(), "cursor column");
  row_ = row;
  column_ = column;
}

std::uint8_t Video::Attribute() const {
  const int blink = foreground_ >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(blink | (background_ & 7) << 4 | (foreground_ & 15));
}

void Video::Scroll() {
  if (IsText()) {
    const int rowBytes = Columns() * 2;
    for (int i = 0; i < rowBytes * (kRows - 1); ++i) {
      memory_.Write(static_cast<std::uint16_t>(i),
                    memory_[static_cast<std::uint16_t>(i + rowBytes)]);
    }
    for (int i = rowBytes * (kRows - 1); i < rowBytes * kRows; i += 2) {
      memory_.Write(static_cast<std::uint16_t>(i), kBlank);
      memory_.Write(static_cast<std::uint16_t>(i + 1), Attribute());
    }
    return;
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 80; ++x) {
      const std::uint8_t value = y + 8 < 200 ? memory_[GraphicsOffset(y + 8, x)] : 0;
      memory_.Write(GraphicsOffset(y, x), value);
    }
  }
}

void Video::NewLine() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    Scroll();
  }
}

void Video::PutCell(std::uint8_t character) {
  if (IsText()) {
    const auto cell = static_cast<std::uint16_t>(((row_ - 1) * Columns() + (column_ - 1)) * 2);
    memory_.Write(cell, character);
    memory_.Write(static_cast<std::uint16_t>(cell + 1), Attribute());
    return;
  }
  const auto glyph = Glyph(character);
  for (int line = 0; line < 8; ++line) {
    for (int half = 0; half < 2; ++half) {
      std::uint8_t byte = 0;
      for (int pixel = 0; pixel < 4; ++pixel) {
        const bool set = (glyph[line] >> (7 - (half * 4 + pixel)) & 1) != 0;
        byte = static_cast<std::uint8_t>(byte << 2 | (set ? graphicsTextColor_ : 0));
      }
      memory_.Write(GraphicsOffset((row_ - 1) * 8 + line, (column_ - 1) * 2 + half), byte);
    }
  }
}

void Video::PrintChar(std::uint8_t character) {
  if (column_ > Columns()) NewLine();
  PutCell(character);
  ++column_;
}

void Video::Print(std::string_view text) {
  for (const char c : text) PrintChar(static_cast<std::uint8_t>(c));
}

void Video::PrintNumber(int value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -static_cast<long>(value) : value);
  text += ' ';
  const int length = static_cast<int>(text.size());
  if (column_ > 1 && column_ + length - 1 > Columns()) NewLine();
  Print(text);
}

void Video::CursorBack() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = Columns();
  }
}

void Video::ClearScreen() {
  if (IsText()) {
    for (std::uint16_t i = 0; i < VideoMemory::kSize; i += 2) {
      memory_.Write(i, kBlank);
      memory_.Write(static_cast<std::uint16_t>(i + 1), Attribute());
    }
  } else {
    memory_.Fill(0);
  }
  row_ = 1;
  column_ = 1;
}

std::uint8_t Video::CharAt(int row, int column) const {
  return memory_[static_cast<std::uint16_t>(((row - 1) * Columns() + (column - 1)) * 2)];
}

std::uint8_t Video::AttributeAt(int row, int column) const {
  return memory_[static_cast<std::uint16_t>(((row - 1) * Columns() + (column - 1)) * 2 + 1)];
}

bool Video::HasBlinkingText() const {
  if (!IsText()) return false;
  for (int cell = 0; cell < kRows * Columns(); ++cell) {
    if ((memory_[static_cast<std::uint16_t>(cell * 2 + 1)] & 0x80) != 0) return true;
  }
  return false;
}

void Video::HashState(Checksum& hash) const {
  hash.Add(memory_.Bytes());
  hash.Add(static_cast<int>(mode_));
  hash.Add(foreground_);
  hash.Add(background_);
  hash.Add(graphicsTextColor_);
  hash.Add(colorSelect_);
  hash.Add(keyLegend_);
  hash.Add(row_);
  hash.Add(column_);
}

}  // namespace estirpe::platform
