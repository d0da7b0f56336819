/*
 * Turns a text picture into pixel values 0 to 3 and refuses one of the wrong size or with a
 * foreign character. ReadGrid skips the leading comment lines, checks a row's width before
 * PixelValue maps its characters, and counts the rows so that both too many and too few throw.
 */
#include "Grid.h"

#include <fstream>
#include <string>

#include "AssetError.h"

namespace estirpe::mkdata {

namespace {

int PixelValue(char c) {
  switch (c) {
    case '.':
      return 0;
    case '1':
      return 1;
    case '2':
      return 2;
    case '3':
      return 3;
    default:
      return -1;
  }
}

}  // namespace

Grid ReadGrid(const std::filesystem::path& file, int width, int height) {
  std::ifstream in(file);
  if (!in) throw AssetError(file, std::filesystem::exists(file) ? "cannot be read" : "is missing");

  Grid grid{width, height, {}};
  grid.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto size = std::to_string(width) + "x" + std::to_string(height);

  std::string text;
  int lineNumber = 0;
  int rows = 0;
  bool inHeader = true;
  while (std::getline(in, text)) {
    ++lineNumber;
    // A carriage return left over from a CRLF line end would make the row one character too wide.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // The first line that is not a comment ends the header for good, so a '#' line further down is
    // checked as a picture row and rejected.
    if (inHeader && !text.empty() && text.front() == '#') continue;
    inHeader = false;
    if (rows == height) {
      if (text.empty()) continue;  // blank lines after the picture are harmless
      throw AssetError(
          file, lineNumber,
          "more than " + std::to_string(height) + " rows; the picture must be " + size);
    }
    if (static_cast<int>(text.size()) != width) {
      throw AssetError(file, lineNumber,
                       "row is " + std::to_string(text.size()) + " characters wide, expected " +
                           std::to_string(width) + " (the picture must be " + size + ")");
    }
    for (std::size_t x = 0; x < text.size(); ++x) {
      const int value = PixelValue(text[x]);
      if (value < 0) {
        throw AssetError(file, lineNumber,
                         "column " + std::to_string(x + 1) + ": character '" +
                             std::string(1, text[x]) + "' is not one of . 1 2 3");
      }
      grid.pixels.push_back(static_cast<std::uint8_t>(value));
    }
    ++rows;
  }
  // The loop ends on a read error as well as at end of file; testing this first keeps a failed
  // read from being reported as a short picture.
  if (in.bad()) throw AssetError(file, "read failed");
  if (rows != height) {
    throw AssetError(file, "has " + std::to_string(rows) + " rows, expected " +
                               std::to_string(height) + " (the picture must be " + size + ")");
  }
  return grid;
}

}  // namespace estirpe::mkdata
