#include "app/DataDirectory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>

#include "host/files/Names.h"
#include "host/process/ProgramFile.h"

namespace estirpe::app {

namespace {

// Whether `folder` holds every data file as a regular file, whatever the letter case of the
// names.
bool HoldsAllDataFiles(const std::filesystem::path& folder) {
  std::array<bool, kDataFiles.size()> found{};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const int index = DataFileIndex(host::files::Utf8Of(entry.path().filename()));
    if (index >= 0 && entry.is_regular_file(error)) found[static_cast<std::size_t>(index)] = true;
  }
  return std::all_of(found.begin(), found.end(), [](bool present) { return present; });
}

// The data installed with the program under share/; else the data files beside it, as a
// Windows folder holds them; else the data built next to it.
std::filesystem::path ProgramDataDirectory() {
  const std::filesystem::path program = host::process::ProgramFile();
  std::error_code error;
  std::filesystem::path here =
      program.empty() ? std::filesystem::current_path(error) : program.parent_path();
  const std::filesystem::path installed = here / ".." / ESTIRPE_INSTALL_DATA_SUBDIR;
  if (std::filesystem::is_directory(installed, error)) return installed.lexically_normal();
  if (HoldsAllDataFiles(here)) return here;
  return here / "data";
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
