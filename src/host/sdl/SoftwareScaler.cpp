#include "host/sdl/SoftwareScaler.h"

#include <algorithm>
#include <cstring>

namespace estirpe::host::sdl {

namespace {

// `weight` 256ths of q, the rest of p, channel by channel: red and blue in one product, green in
// another, each with room to spare in 32 bits.
std::uint32_t Mix(std::uint32_t p, std::uint32_t q, std::uint32_t weight) {
  if (weight == 0 || p == q) return p;
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue = ((p & 0xFF00FF) * keep + (q & 0xFF00FF) * weight) >> 8;
  const std::uint32_t green = ((p & 0x00FF00) * keep + (q & 0x00FF00) * weight) >> 8;
  return (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

std::uint32_t* RowOf(const PixelTarget& target, int y) {
  return target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
}

}  // namespace

SoftwareScaler::SoftwareScaler(int frameWidth, int frameHeight, int outputWidth, int outputHeight)
    : frameWidth_(std::max(frameWidth, 1)),
      frameHeight_(std::max(frameHeight, 1)),
      outputWidth_(std::max(outputWidth, 1)),
      outputHeight_(std::max(outputHeight, 1)),
      layout_(LayOut(frameWidth_, frameHeight_, outputWidth_, outputHeight_)) {
  columns_ = Taps(frameWidth_, layout_.scaleX, layout_.picture.w);
  rows_ = Taps(frameHeight_, layout_.scaleY, layout_.picture.h);
}

std::vector<SoftwareScaler::Tap> SoftwareScaler::Taps(int frameSize, int scale, int outputSize) {
  // The blown-up picture has `blown` pixels across; output pixel i samples it at its centre,
  // (i + 1/2) * blown / outputSize, between the centres of two blown-up pixels, and takes
  // each by its nearness (in 256ths). A blown-up pixel is frame pixel (its index / scale).
  const long long blown = static_cast<long long>(frameSize) * scale;
  std::vector<Tap> taps(static_cast<std::size_t>(outputSize));
  for (int i = 0; i < outputSize; ++i) {
    const long long at = (2LL * i + 1) * blown * 256 / (2LL * outputSize) - 128;
    Tap& tap = taps[static_cast<std::size_t>(i)];
    if (at >= 0 && at / 256 < blown - 1) {
      const long long left = at / 256;
      tap.first = static_cast<int>(left / scale);
      tap.second = static_cast<int>((left + 1) / scale);
      tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint32_t>(at % 256);
      if (tap.weight == 0) tap.second = tap.first;
    } else {
      tap.first = tap.second = at < 0 ? 0 : frameSize - 1;
    }
  }
  return taps;
}

SoftwareScaler::Span SoftwareScaler::Readers(const std::vector<Tap>& taps, int begin, int end) {
  // The taps go through the frame in order, and the two pixels of one are neighbours, so the
  // output pixels that read any of [begin, end) are one run.
  const auto first = std::partition_point(taps.begin(), taps.end(),
                                          [&](const Tap& tap) { return tap.second < begin; });
  const auto last =
      std::partition_point(first, taps.end(), [&](const Tap& tap) { return tap.first < end; });
  return Span{static_cast<int>(first - taps.begin()), static_cast<int>(last - taps.begin())};
}

Rect SoftwareScaler::OutputArea(const Rect& area) const {
  const int x0 = std::clamp(area.x, 0, frameWidth_);
  const int y0 = std::clamp(area.y, 0, frameHeight_);
  const int x1 = std::clamp(area.x + area.w, 0, frameWidth_);
  const int y1 = std::clamp(area.y + area.h, 0, frameHeight_);
  if (x0 >= x1 || y0 >= y1) return Rect{};
  const Span columns = Readers(columns_, x0, x1);
  const Span rows = Readers(rows_, y0, y1);
  if (columns.begin >= columns.end || rows.begin >= rows.end) return Rect{};
  return Rect{layout_.picture.x + columns.begin, layout_.picture.y + rows.begin,
              columns.end - columns.begin, rows.end - rows.begin};
}

void SoftwareScaler::DrawRow(const Frame& frame, const Tap& row, int begin, int end,
                             std::uint32_t* out) const {
  const std::uint32_t* upper =
      frame.pixels.data() + static_cast<std::ptrdiff_t>(row.first) * frameWidth_;
  const std::uint32_t* lower =
      frame.pixels.data() + static_cast<std::ptrdiff_t>(row.second) * frameWidth_;
  for (int x = begin; x < end; ++x) {
    const Tap& column = columns_[static_cast<std::size_t>(x)];
    const std::uint32_t top = Mix(upper[column.first], upper[column.second], column.weight);
    if (row.weight == 0) {
      out[x] = top;
    } else {
      out[x] = Mix(top, Mix(lower[column.first], lower[column.second], column.weight), row.weight);
    }
  }
}

Rect SoftwareScaler::Draw(const Frame& frame, const Rect& area, const PixelTarget& target) const {
  const Rect drawn = OutputArea(area);
  if (drawn.w == 0) return drawn;
  const int begin = drawn.x - layout_.picture.x;
  const int end = begin + drawn.w;
  const Tap* previous = nullptr;
  for (int y = drawn.y; y < drawn.y + drawn.h; ++y) {
    const Tap& row = rows_[static_cast<std::size_t>(y - layout_.picture.y)];
    std::uint32_t* out = RowOf(target, y) + layout_.picture.x;
    if (previous != nullptr && *previous == row) {
      // Most output rows repeat the one above: the blow-up by whole numbers.
      std::memcpy(out + begin, RowOf(target, y - 1) + layout_.picture.x + begin,
                  static_cast<std::size_t>(drawn.w) * sizeof(std::uint32_t));
    } else {
      DrawRow(frame, row, begin, end, out);
    }
    previous = &row;
  }
  return drawn;
}

void SoftwareScaler::DrawAll(const Frame& frame, const PixelTarget& target) const {
  const Rect& picture = layout_.picture;
  for (int y = 0; y < outputHeight_; ++y) {
    std::uint32_t* out = RowOf(target, y);
    if (y < picture.y || y >= picture.y + picture.h) {
      std::fill(out, out + outputWidth_, 0u);
    } else {
      std::fill(out, out + picture.x, 0u);
      std::fill(out + picture.x + picture.w, out + outputWidth_, 0u);
    }
  }
  Draw(frame, Rect{0, 0, frameWidth_, frameHeight_}, target);
}

}  // namespace estirpe::host::sdl
