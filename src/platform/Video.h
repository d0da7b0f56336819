#pragma once
// The CGA and the BIOS video services: modes, colours, the colour-select register, the
// cursor and text output on the text screens and on the 320x200 graphics screen.

#include <cstdint>
#include <string_view>

#include "platform/Checksum.h"
#include "platform/Memory.h"

namespace estirpe::platform {

// BIOS mode numbers of the three modes the program uses.
enum class VideoMode : std::uint8_t { kText40 = 1, kText80 = 3, kGraphics = 4 };

class Video {
 public:
  static constexpr int kRows = 25;

  Video();

  VideoMemory& Memory() { return memory_; }
  const VideoMemory& Memory() const { return memory_; }
  VideoMode Mode() const { return mode_; }
  bool IsText() const { return mode_ != VideoMode::kGraphics; }
  int Columns() const { return mode_ == VideoMode::kText80 ? 80 : 40; }

  // Entering a mode clears the screen, homes the cursor and resets the colours.
  void SetTextMode(int columns);
  void SetGraphicsMode();

  // Text screens: foreground 0..31 (16..31 blink), background 0..15 (low three bits count).
  void SetTextColors(int foreground, int background);
  void SetTextForeground(int foreground);
  void SetTextBackground(int background);
  int TextForeground() const { return foreground_; }
  int TextBackground() const { return background_; }
  // Graphics screen: the colour of pixel value 0 (and the border), the palette, text colour.
  void SetGraphicsBackground(int colour);
  void SetPalette(int palette);
  void SetGraphicsTextColor(int colour);

  // Port 0x3D9: bit 5 palette 1, bit 4 intensified colours, bits 0..3 background.
  std::uint8_t ColorSelect() const { return colorSelect_; }
  void SetColorSelect(std::uint8_t value);

  void KeyLegendOff() { keyLegend_ = false; }
  bool KeyLegend() const { return keyLegend_; }

  // Rows 1..25, columns 1..Columns().
  void Locate(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }

  // Code page 437 text at the cursor, wrapping into the next row past the last column.
  void Print(std::string_view text);
  void PrintChar(std::uint8_t character);
  // A sign or blank, the digits and a blank; starts a new row first if it does not fit.
  void PrintNumber(int value);
  void NewLine();
  // Moves the cursor back one cell, to the end of the row above from column 1.
  void CursorBack();
  void ClearScreen();

  // The character and attribute of a text cell (row and column from 1).
  std::uint8_t CharAt(int row, int column) const;
  std::uint8_t AttributeAt(int row, int column) const;
  // Whether any cell of the text screen blinks; the picture then changes with the blink.
  bool HasBlinkingText() const;

  void HashState(Checksum& hash) const;

 private:
  void Reset(VideoMode mode);
  void PutCell(std::uint8_t character);
  void Scroll();
  std::uint8_t Attribute() const;

  VideoMemory memory_;
  VideoMode mode_ = VideoMode::kText80;
  int foreground_ = 7;
  int background_ = 0;
  int graphicsTextColor_ = 3;
  std::uint8_t colorSelect_ = 0x30;
  bool keyLegend_ = true;
  int row_ = 1;
  int column_ = 1;  // Columns() + 1 while a wrap is pending
};

}  // namespace estirpe::platform
