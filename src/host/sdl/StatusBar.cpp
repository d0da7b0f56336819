#include "host/sdl/StatusBar.h"

#include <algorithm>
#include <cstddef>

namespace estirpe::host::sdl {

namespace {

// Small windows keep the line at its own size; larger ones blow it up, so that it reads about
// as large beside a larger picture.
int StatusScale(int outputHeight) {
  if (outputHeight < 400) return 1;
  if (outputHeight <= 800) return 2;
  return 3;
}

int WidthOf(const std::vector<Frame>& field, int space) {
  int width = 0;
  for (const Frame& word : field) width += word.width;
  return width + space * static_cast<int>(field.empty() ? 0 : field.size() - 1);
}

// The words broken into lines no wider than `room` (its own pixels), fields kept whole where
// they fit, a word wider than a line cut between its characters; `whole` false when a word
// had to be cut.
struct Wrapped {
  std::vector<StatusPiece> pieces;
  int lines = 0;
  int width = 0;
  bool whole = true;
};

Wrapped Wrap(const StatusWords& words, int room, int lineHeight) {
  Wrapped out;
  int x = 0;  // where the line so far ends; 0 before anything is on it
  std::size_t index = 0;
  const auto put = [&](std::size_t word, int from, int width, int gap) {
    if (x > 0 && x + gap + width > room) x = 0;
    if (x == 0) {
      ++out.lines;
    } else {
      x += gap;
    }
    out.pieces.push_back({word, from, width, x, (out.lines - 1) * lineHeight});
    x += width;
    out.width = std::max(out.width, x);
  };
  const int cell = std::max(1, words.space);
  for (const std::vector<Frame>& field : words.fields) {
    if (field.empty()) continue;
    const int fieldWidth = WidthOf(field, words.space);
    // A field that fits on a line starts a new one rather than break.
    if (x > 0 && x + 2 * words.space + fieldWidth > room && fieldWidth <= room) x = 0;
    for (std::size_t i = 0; i < field.size(); ++i, ++index) {
      const int gap = i == 0 ? 2 * words.space : words.space;
      const Frame& word = field[i];
      if (word.width <= room) {
        put(index, 0, word.width, gap);
        continue;
      }
      // Too wide for any line: whole characters a line at a time, from a line of its own.
      out.whole = false;
      x = 0;
      const int most = std::max(cell, room / cell * cell);
      for (int from = 0; from < word.width; from += most) {
        x = 0;
        put(index, from, std::min(most, word.width - from), 0);
      }
    }
  }
  return out;
}

}  // namespace

StatusLayout LayOutStatus(const StatusWords& words, int outputWidth, int outputHeight) {
  StatusLayout status;
  int lineHeight = 0;
  for (const auto& field : words.fields) {
    for (const Frame& word : field) lineHeight = std::max(lineHeight, word.height);
  }
  if (words.Empty() || lineHeight <= 0) {
    status.strip = Rect{0, outputHeight, outputWidth, 0};
    return status;
  }
  // Never more than half the output: the picture keeps the most of it.
  const auto stripHeight = [&](int lines, int scale) {
    return std::min((lines * lineHeight + 2 * kStatusPadding) * scale, outputHeight / 2);
  };
  // Left-aligned under the picture's left edge, so that the line's start stays put as its end
  // changes. The picture's 4:3 area depends on the output alone.
  const auto left = [&](int height) {
    return LayOut(1, 1, outputWidth, outputHeight - height).picture.x;
  };
  const auto room = [&](int height, int scale) {
    return (outputWidth - left(height)) / scale - 2 * kStatusPadding;
  };
  // The largest size that suits the output with one line or two; else smaller; at its own size
  // as many lines as it takes.
  int scale = StatusScale(outputHeight);
  Wrapped wrapped;
  for (;; --scale) {
    const int most = scale == 1 ? 1 << 20 : 2;
    bool found = false;
    for (int lines = 1; lines <= most; ++lines) {
      const int height = stripHeight(lines, scale);
      wrapped = Wrap(words, room(height, scale), lineHeight);
      if (wrapped.lines <= lines && (wrapped.whole || scale == 1)) {
        found = true;
        break;
      }
      if (wrapped.lines < lines) break;
    }
    if (found || scale == 1) break;
  }
  status.scale = scale;
  status.pieces = std::move(wrapped.pieces);
  status.width = wrapped.width;
  status.height = wrapped.lines * lineHeight;
  const int height = stripHeight(wrapped.lines, scale);
  status.strip = Rect{0, outputHeight - height, outputWidth, height};
  const int pad = kStatusPadding * scale;
  status.line =
      Rect{left(height) + pad, status.strip.y + pad, status.width * scale, status.height * scale};
  return status;
}

Frame DrawStatusLine(const StatusWords& words, const StatusLayout& layout) {
  Frame line{layout.width, layout.height, {}};
  line.pixels.assign(static_cast<std::size_t>(std::max(0, layout.width)) *
                         static_cast<std::size_t>(std::max(0, layout.height)),
                     0u);
  std::vector<const Frame*> all;
  for (const auto& field : words.fields) {
    for (const Frame& word : field) all.push_back(&word);
  }
  for (const StatusPiece& piece : layout.pieces) {
    if (piece.word >= all.size()) continue;
    const Frame& word = *all[piece.word];
    for (int y = 0; y < word.height && piece.y + y < line.height; ++y) {
      for (int x = 0; x < piece.width && piece.x + x < line.width; ++x) {
        line.pixels[static_cast<std::size_t>(piece.y + y) * static_cast<std::size_t>(line.width) +
                    static_cast<std::size_t>(piece.x + x)] =
            word.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(word.width) +
                        static_cast<std::size_t>(piece.from + x)];
      }
    }
  }
  return line;
}

PixelTarget Above(const PixelTarget& target, const StatusLayout& status) {
  PixelTarget above = target;
  above.height = std::min(target.height, status.strip.y);
  return above;
}

void DrawStatus(const Frame& line, const StatusLayout& status, const PixelTarget& target) {
  const Rect& strip = status.strip;
  const Rect& to = status.line;
  const int right = std::min(to.x + to.w, strip.x + strip.w);
  const int bottom = std::min(to.y + to.h, strip.y + strip.h);
  for (int y = strip.y; y < strip.y + strip.h; ++y) {
    std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    std::fill(row + strip.x, row + strip.x + strip.w, 0u);
    if (y < to.y || y >= bottom || line.width <= 0) continue;
    const std::uint32_t* from = &line.pixels[static_cast<std::size_t>((y - to.y) / status.scale) *
                                             static_cast<std::size_t>(line.width)];
    for (int x = to.x; x < right; ++x) row[x] = from[(x - to.x) / status.scale];
  }
}

void StatusStrip::Set(StatusWords words) {
  words_ = std::move(words);
  width_ = -1;
  height_ = -1;
}

const StatusLayout& StatusStrip::Layout(int outputWidth, int outputHeight) {
  if (outputWidth != width_ || outputHeight != height_) {
    width_ = outputWidth;
    height_ = outputHeight;
    layout_ = LayOutStatus(words_, outputWidth, outputHeight);
    line_ = DrawStatusLine(words_, layout_);
    ++drawings_;
  }
  return layout_;
}

const Frame& StatusStrip::Line(int outputWidth, int outputHeight) {
  Layout(outputWidth, outputHeight);
  return line_;
}

}  // namespace estirpe::host::sdl
