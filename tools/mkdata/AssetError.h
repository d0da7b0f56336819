#pragma once
// A fault in a source file of the data: the message names the file and, where it helps, the line.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace estirpe::mkdata {

class AssetError : public std::runtime_error {
 public:
  AssetError(const std::filesystem::path& file, const std::string& message)
      : std::runtime_error(file.string() + ": " + message) {}
  AssetError(const std::filesystem::path& file, int line, const std::string& message)
      : std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + message) {}
};

}  // namespace estirpe::mkdata
