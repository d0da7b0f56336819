#include "DataFile.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

namespace estirpe::mkdata {

std::vector<std::uint8_t> WithHeader(std::span<const std::uint8_t> data) {
  if (data.size() > 0xFFFF) throw std::invalid_argument("WithHeader: data too long for a header");
  const auto length = static_cast<std::uint16_t>(data.size());
  std::vector<std::uint8_t> file(kHeaderSize + data.size());
  file[0] = kMarker;
  file[1] = static_cast<std::uint8_t>(kHeaderSegment & 0xFF);
  file[2] = static_cast<std::uint8_t>(kHeaderSegment >> 8);
  file[3] = 0;  // load offset, unused
  file[4] = 0;
  file[5] = static_cast<std::uint8_t>(length & 0xFF);
  file[6] = static_cast<std::uint8_t>(length >> 8);
  std::copy(data.begin(), data.end(), file.begin() + kHeaderSize);
  return file;
}

void WriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace estirpe::mkdata
