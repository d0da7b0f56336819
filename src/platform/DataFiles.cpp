#include "platform/DataFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/PlatformError.h"

namespace estirpe::platform {

namespace {

std::string Upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

// The file part of a DOS name: ".\" prefixes name the current directory; any other directory
// in the name is outside the data directory and so does not exist for the program.
std::string FileNameOf(std::string_view dosName) {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '/', '\\');
  while (name.rfind(".\\", 0) == 0) name.erase(0, 2);
  if (name.empty() || name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
      name == "." || name == "..") {
    throw PlatformError(kPathNotFound, std::string(dosName));
  }
  return name;
}

}  // namespace

std::filesystem::path DataFiles::Resolve(std::string_view dosName) const {
  const std::string wanted = Upper(FileNameOf(dosName));
  std::error_code error;
  if (!std::filesystem::is_directory(directory_, error)) {
    throw PlatformError(kPathNotFound, std::string(dosName),
                        "no data directory " + directory_.string());
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
    if (Upper(entry.path().filename().string()) == wanted) return entry.path();
  }
  if (error) {
    throw PlatformError(kPathFileAccessError, std::string(dosName), error.message());
  }
  throw PlatformError(kFileNotFound, std::string(dosName), "not in " + directory_.string());
}

ImageFile DataFiles::ReadImageFile(std::string_view dosName) const {
  const std::filesystem::path path = Resolve(dosName);
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw PlatformError(kPathFileAccessError, std::string(dosName), "it is a directory");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int number = errno == ENOENT ? kFileNotFound : kPathFileAccessError;
    throw PlatformError(number, std::string(dosName), std::strerror(errno));
  }
  std::array<unsigned char, 7> header{};
  file.read(reinterpret_cast<char*>(header.data()), header.size());
  if (file.gcount() < 1 || header[0] != 0xFD) {
    throw PlatformError(kBadFileMode, std::string(dosName), "no image header");
  }
  // A header cut short reads as zeros: the runtime would load nothing more from such a file.
  ImageFile image;
  image.segment = static_cast<std::uint16_t>(header[1] | header[2] << 8);
  image.offset = static_cast<std::uint16_t>(header[3] | header[4] << 8);
  image.length = static_cast<std::uint16_t>(header[5] | header[6] << 8);
  if (file.gcount() < static_cast<std::streamsize>(header.size())) image.length = 0;
  image.data.resize(image.length);
  file.read(reinterpret_cast<char*>(image.data.data()), image.length);
  image.data.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return image;
}

std::vector<std::uint8_t> DataFiles::ReadBytes(std::string_view dosName) const {
  const std::filesystem::path path = Resolve(dosName);
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  for (int c = file.get(); file; c = file.get()) bytes.push_back(static_cast<std::uint8_t>(c));
  if (file.bad() || !file.eof()) {
    throw PlatformError(kPathFileAccessError, std::string(dosName), std::strerror(errno));
  }
  return bytes;
}

}  // namespace estirpe::platform
