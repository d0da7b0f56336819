#pragma once
// Reading the program's files. A DOS name such as ".\T3.CMP" resolves inside the one data
// directory, case-insensitively (the name exactly as written first); nothing outside it is
// ever read, only regular files are read, and nothing is written.

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

namespace estirpe::platform {

// A file with the 7-byte image header: marker 0xFD, segment, load offset, data length.
struct ImageFile {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;        // N, as the header gives it
  std::vector<std::uint8_t> data;  // the data bytes present, at most N
};

class DataFiles {
 public:
  // `notices` hears of a name that several files match when none is the exact one.
  explicit DataFiles(std::filesystem::path directory, std::ostream& notices = std::cerr)
      : directory_(std::move(directory)), notices_(&notices) {}

  const std::filesystem::path& Directory() const { return directory_; }
  // Throws PlatformError 53, 54, 75 or 76 as the runtime would report it.
  ImageFile ReadImageFile(std::string_view dosName) const;
  // The whole file, whatever it holds; throws as ReadImageFile does when it cannot be read.
  std::vector<std::uint8_t> ReadBytes(std::string_view dosName) const;

 private:
  std::filesystem::path Resolve(std::string_view dosName) const;

  std::filesystem::path directory_;
  std::ostream* notices_;
};

}  // namespace estirpe::platform
