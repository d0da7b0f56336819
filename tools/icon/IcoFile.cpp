#include "IcoFile.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace estirpe::icon {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

// The format is little-endian throughout.
void Put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

std::vector<unsigned char> MakeIco(const std::vector<IcoImage>& images) {
  if (images.empty() || images.size() > 0xFFFF) {
    throw std::invalid_argument("an icon file holds 1 to 65535 images");
  }
  std::vector<unsigned char> out;
  Put(out, 0, 2);  // reserved
  Put(out, 1, 2);  // an icon, not a cursor
  Put(out, static_cast<std::uint32_t>(images.size()), 2);
  std::size_t offset = kHeaderSize + kEntrySize * images.size();
  for (const IcoImage& image : images) {
    if (image.size < 1 || image.size > 256) {
      throw std::invalid_argument("an icon's image cannot be " + std::to_string(image.size) +
                                  " pixels a side");
    }
    const auto side = static_cast<std::uint32_t>(image.size % 256);  // 0 stands for 256
    Put(out, side, 1);                                               // width
    Put(out, side, 1);                                               // height
    Put(out, 0, 1);                                                  // no palette
    Put(out, 0, 1);                                                  // reserved
    Put(out, 1, 2);                                                  // colour planes
    Put(out, 32, 2);                                                 // bits a pixel
    Put(out, static_cast<std::uint32_t>(image.png.size()), 4);
    Put(out, static_cast<std::uint32_t>(offset), 4);
    offset += image.png.size();
  }
  for (const IcoImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
  return out;
}

}  // namespace estirpe::icon
