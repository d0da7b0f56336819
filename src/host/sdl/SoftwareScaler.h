#pragma once
// The window's picture drawn on the processor, a part at a time: the frame blown up by whole
// numbers without blur, then stretched smoothly the last bit to the 4:3 area of ScreenLayout.
// Both steps are folded into one, so each output pixel is a blend of at most two by two frame
// pixels, and redrawing the output over a changed part of the frame touches only the pixels
// that depend on it. A pixel comes out the same whether drawn with the whole picture or alone.
// No SDL here: it draws into any buffer of 0x00RRGGBB pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/Host.h"
#include "host/sdl/ScreenLayout.h"

namespace estirpe::host::sdl {

// Where `pixels` is the top left of `width` x `height` pixels, `pitch` pixels from one row to
// the next.
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

class SoftwareScaler {
 public:
  // For frames of frameWidth x frameHeight shown in an output of outputWidth x outputHeight.
  SoftwareScaler(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  int OutputWidth() const { return outputWidth_; }
  int OutputHeight() const { return outputHeight_; }
  const ScreenLayout& Layout() const { return layout_; }

  // The output pixels whose colour depends on the frame's pixels in `area`.
  Rect OutputArea(const Rect& area) const;
  // Draws the output pixels of OutputArea(area) from `frame` and returns that rectangle.
  // The frame and the target must have this scaler's sizes.
  Rect Draw(const Frame& frame, const Rect& area, const PixelTarget& target) const;
  // The whole output: the picture and the black bars beside it.
  void DrawAll(const Frame& frame, const PixelTarget& target) const;

 private:
  // An output column or row blends two of the frame's: (256 - weight) of `first` with
  // `weight` of `second`. Mostly they are the same one, with a weight of 0.
  struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
    bool operator==(const Tap&) const = default;
  };
  struct Span {
    int begin = 0;
    int end = 0;
  };
  static std::vector<Tap> Taps(int frameSize, int scale, int outputSize);
  // The output columns or rows that read any of the frame's columns or rows [begin, end).
  static Span Readers(const std::vector<Tap>& taps, int begin, int end);
  void DrawRow(const Frame& frame, const Tap& row, int begin, int end, std::uint32_t* out) const;

  int frameWidth_;
  int frameHeight_;
  int outputWidth_;
  int outputHeight_;
  ScreenLayout layout_;
  std::vector<Tap> columns_;  // one per column of layout_.picture
  std::vector<Tap> rows_;     // one per row of layout_.picture
};

}  // namespace estirpe::host::sdl
