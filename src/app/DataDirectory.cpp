#include "app/DataDirectory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>

namespace estirpe::app {

namespace {

// The data built next to the program, or installed beside it under share/.
std::filesystem::path ProgramDataDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path here =
      error ? std::filesystem::current_path() : program.parent_path();
  const std::filesystem::path installed = here / ".." / ESTIRPE_INSTALL_DATA_SUBDIR;
  if (std::filesystem::is_directory(installed, error)) return installed.lexically_normal();
  return here / "data";
}

// Whether `folder` holds every data file as a regular file, whatever the letter case of the
// names.
bool HoldsAllDataFiles(const std::filesystem::path& folder) {
  std::array<bool, kDataFiles.size()> found{};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const int index = DataFileIndex(entry.path().filename().string());
    if (index >= 0 && entry.is_regular_file(error)) found[static_cast<std::size_t>(index)] = true;
  }
  return std::all_of(found.begin(), found.end(), [](bool present) { return present; });
}

}  // namespace

int DataFileIndex(std::string_view name) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto* found = std::find(kDataFiles.begin(), kDataFiles.end(), upper);
  return found == kDataFiles.end() ? -1 : static_cast<int>(found - kDataFiles.begin());
}

std::filesystem::path DefaultDataDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (!error && HoldsAllDataFiles(current)) return current;
  return ProgramDataDirectory();
}

}  // namespace estirpe::app
