#pragma once
// A line about the run shown in a strip across the bottom of the output, below the picture and
// never over it: the picture's 4:3 area is laid out in what is left above. The line comes as
// words, already drawn, and is blown up by a whole number that suits the output's height, so
// it stays sharp and readable at any size; where the whole line does not fit across at that
// size, it breaks into two lines, and then is drawn smaller, down to its own size, with as
// many lines as it takes. No SDL here.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "host/sdl/ScreenLayout.h"
#include "host/sdl/SoftwareScaler.h"

namespace estirpe::host::sdl {

// The words of a line, each drawn alone and all of one height, in fields that read as one
// ("tic 209 de 1092"): a line breaks between fields, and within one only where the field is
// too long for a line of its own.
struct StatusWords {
  std::vector<std::vector<Frame>> fields;
  int space = 8;  // a blank's width, in the words' pixels, and a character's; fields are two
                  // blanks apart
  bool Empty() const { return fields.empty(); }
};

// A piece of a word (all of it, but for a word wider than the output, which is cut between
// characters), and where it goes in the drawn line: columns `from` to `from + width` of the
// `word`th word, counted across the fields, at `x`, `y`; in the words' own pixels.
struct StatusPiece {
  std::size_t word = 0;
  int from = 0;
  int width = 0;
  int x = 0;
  int y = 0;
};

struct StatusLayout {
  int scale = 1;
  Rect strip;  // the whole bar across the output's bottom, black where the line is not
  Rect line;   // where the drawn line's pixels go, blown up
  std::vector<StatusPiece> pieces;
  int width = 0;  // the drawn line's size, its own
  int height = 0;
};

// Black around the line, in its own pixels before the blow-up.
inline constexpr int kStatusPadding = 2;

// Where a line of these words goes in an output of that size; no words: a strip of no height.
StatusLayout LayOutStatus(const StatusWords& words, int outputWidth, int outputHeight);

// The line as one picture of its own size, its words where `layout` puts them.
Frame DrawStatusLine(const StatusWords& words, const StatusLayout& layout);

// The height of the output left above the strip, for the picture.
inline int PictureHeight(const StatusLayout& status, int outputHeight) {
  return outputHeight - status.strip.h;
}

// The rows of `target` above the strip.
PixelTarget Above(const PixelTarget& target, const StatusLayout& status);

// Draws the whole strip into `target`, the output's pixels: black, and the line on it.
void DrawStatus(const Frame& line, const StatusLayout& status, const PixelTarget& target);

// A line and how it is laid out and drawn for the output's size, done again only when the line
// or the size changes.
class StatusStrip {
 public:
  void Set(StatusWords words);
  bool Empty() const { return words_.Empty(); }
  const StatusLayout& Layout(int outputWidth, int outputHeight);
  // The drawn line for that size; `Drawings()` counts how often it was drawn anew.
  const Frame& Line(int outputWidth, int outputHeight);
  unsigned Drawings() const { return drawings_; }

 private:
  StatusWords words_;
  int width_ = -1;
  int height_ = -1;
  StatusLayout layout_;
  Frame line_;
  unsigned drawings_ = 0;
};

}  // namespace estirpe::host::sdl
