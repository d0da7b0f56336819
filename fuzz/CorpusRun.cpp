// Feeds every file of a fuzz target's corpus to the target, as a plain test: the inputs that
// once found a fault, and the seeds, keep passing in every build.
//   fuzz_corpus TARGET DIRECTORY...

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "Targets.h"

namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);

Entry TargetNamed(std::string_view name) {
  if (name == "screen-file") return estirpe::fuzz::ScreenFile;
  if (name == "music") return estirpe::fuzz::MusicStrings;
  if (name == "script") return estirpe::fuzz::Script;
  if (name == "recording") return estirpe::fuzz::Recording;
  if (name == "record-file") return estirpe::fuzz::RecordFile;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const Entry entry = argc > 2 ? TargetNamed(argv[1]) : nullptr;
  if (entry == nullptr) {
    std::fprintf(
        stderr, "usage: fuzz_corpus screen-file|music|script|recording|record-file DIRECTORY...\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i) {
    for (const auto& file : std::filesystem::directory_iterator(argv[i])) {
      if (file.is_regular_file()) files.push_back(file.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::printf("%s\n", file.filename().string().c_str());
    std::fflush(stdout);
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%s: %zu files\n", argv[1], files.size());
  return files.empty() ? 1 : 0;
}
