#pragma once
// A tiny set of data files for whole-program tests: a keyboard handler of one byte, a
// graphics file with the line-offset table, and two screens with a recognisable pattern.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempPath.h"

namespace estirpe::testing {

class DataFixture {
 public:
  explicit DataFixture(const std::string& name) : directory_(TempPath("estirpe-data-" + name)) {
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    WriteFile("TECLAINT.BIN", {0xCF});  // IRET: the hosted build feeds the key table itself
    std::vector<std::uint8_t> graphics;
    for (int y = 0; y < 200; ++y) {
      const int offset = 0x2000 * (y % 2) + 80 * (y / 2);
      graphics.push_back(static_cast<std::uint8_t>(offset));
      graphics.push_back(static_cast<std::uint8_t>(offset >> 8));
    }
    graphics.resize(8988, 0x55);
    WriteFile("T3.CMP", Pack(graphics));
    WriteFile("T1.CMP", Pack(Screen(0x0F)));
    WriteFile("T2.CMP", Pack(Screen(0xF0)));
  }
  DataFixture(const DataFixture&) = delete;
  DataFixture& operator=(const DataFixture&) = delete;
  ~DataFixture() { std::filesystem::remove_all(directory_); }

  const std::filesystem::path& Directory() const { return directory_; }
  void Remove(const std::string& name) { std::filesystem::remove(directory_ / name); }
  void WriteRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(directory_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& data) {
    // The header at segment 0x7000, offset 0, then the data.
    std::vector<std::uint8_t> bytes(7 + data.size(), 0);
    bytes[0] = 0xFD;
    bytes[2] = 0x70;
    bytes[5] = static_cast<std::uint8_t>(data.size());
    bytes[6] = static_cast<std::uint8_t>(data.size() >> 8);
    std::copy(data.begin(), data.end(), bytes.begin() + 7);
    WriteRaw(name, bytes);
  }

  // Plain literal runs, then an end byte.
  static std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> packed;
    for (std::size_t i = 0; i < bytes.size(); i += 127) {
      const std::size_t n = std::min<std::size_t>(127, bytes.size() - i);
      packed.push_back(static_cast<std::uint8_t>(n));
      packed.insert(packed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                    bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    packed.push_back(0);
    return packed;
  }

  // Stripes of `value` on every fourth byte of the first 4000 bytes of each half.
  static std::vector<std::uint8_t> Screen(std::uint8_t value) {
    std::vector<std::uint8_t> screen(16384, 0);
    for (int i = 0; i < 4000; i += 4) {
      screen[static_cast<std::size_t>(i)] = value;
      screen[static_cast<std::size_t>(0x2000 + i)] = value;
    }
    return screen;
  }

 private:
  std::filesystem::path directory_;
};

}  // namespace estirpe::testing
