// WritePng for builds without libpng (the page): the image data goes into the zlib stream in
// stored blocks, uncompressed. Any PNG reader takes it; a shot is at most 384 KB.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/files/OutputFile.h"
#include "host/headless/PngWriter.h"

namespace estirpe::host::headless {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The table for PNG's CRC-32, built at compile time: entry n is n after eight shifts, with the
// polynomial mixed in whenever a 1 bit falls out. Entry 128 reaches 1 after seven shifts, so it is
// the polynomial itself.
constexpr auto kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

// PNG and the zlib checksum want the highest byte first: 320 goes out as 00 00 01 40.
void PutBig32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, std::string_view type, const Bytes& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // The length counts the data alone, while the CRC covers type and data but not the length, so it
  // starts here.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = start; i < out.size(); ++i)
    crc = kCrcTable[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  PutBig32(out, crc ^ 0xFFFFFFFFU);
}

// The zlib stream of `raw` in stored blocks of at most 65535 bytes.
Bytes Stored(const Bytes& raw) {
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so empty input still gets the final block that the stream needs.
  // 70000 bytes make blocks of 65535 and 4465.
  do {
    const std::size_t size = std::min<std::size_t>(raw.size() - at, 0xFFFF);
    const bool last = at + size == raw.size();
    out.push_back(last ? 1 : 0);
    // Deflate stores the length and its complement low byte first, unlike the numbers around them.
    const auto length = static_cast<std::uint16_t>(size);
    const auto inverse = static_cast<std::uint16_t>(~length);
    out.insert(out.end(),
               {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                static_cast<std::uint8_t>(inverse), static_cast<std::uint8_t>(inverse >> 8)});
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  // Adler-32 over the raw bytes, without the block headers. Reducing at each step keeps both sums
  // below 65521, so they fit in 16 bits each when joined.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string EncodePng(const Frame& frame) {
  const auto width = static_cast<std::size_t>(frame.width);
  const auto height = static_cast<std::size_t>(frame.height);
  Bytes raw;
  // Each row has one filter byte before its pixels: 320 by 200 takes 200 * 961 = 192200 bytes.
  raw.reserve(height * (width * 3 + 1));
  for (std::size_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      // Pixels missing from the frame come out black, and surplus ones are ignored.
      const std::uint32_t pixel = i < frame.pixels.size() ? frame.pixels[i] : 0;
      raw.insert(raw.end(),
                 {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                  static_cast<std::uint8_t>(pixel)});
    }
  }
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, not interlaced

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The order is fixed by the format: IHDR first, IEND last and without data.
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Stored(raw));
  PutChunk(png, "IEND", {});
  return {png.begin(), png.end()};
}

void WritePng(const std::string& path, const Frame& frame) {
  files::WriteFile(path, EncodePng(frame));
}

}  // namespace estirpe::host::headless
