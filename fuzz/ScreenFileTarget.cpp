#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Targets.h"
#include "graphics/BankMap.h"
#include "graphics/Desscr.h"
#include "graphics/LoadImageFile.h"
#include "graphics/ShowScreenFile.h"
#include "platform/Machine.h"
#include "platform/PlatformError.h"
#include "support/FakeHost.h"

namespace estirpe::fuzz {

namespace {

using graphics::kKeyboardHandler;
using graphics::kPackedFileBuffer;

// The data directory of this process, gone again when the process ends.
class ScratchDirectory {
 public:
  ScratchDirectory()
      : path_(std::filesystem::temp_directory_path() /
              ("estirpe-fuzz-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void Expect(bool condition) {
  if (!condition) std::abort();
}

class Host : public testing::FakeHost {
 public:
  bool ShowsFrames() const override { return false; }
};

// Something to recognise in every byte of the bank, so that stray writes show.
std::uint8_t Pattern(std::uint16_t offset) {
  return static_cast<std::uint8_t>(offset * 7 + (offset >> 8) + 1);
}

bool Same(const platform::Memory& a, const platform::Memory& b) {
  return std::memcmp(&a, &b, sizeof(platform::Memory)) == 0;
}

// The file loaded at `offset`, checked against what its bytes say: a marker other than 0xFD
// or a length past the area is refused; otherwise the data present lands at the offset and
// nothing else of the bank changes. Returns whether it loaded.
bool CheckedLoad(platform::Machine& machine, const std::vector<std::uint8_t>& file,
                 std::uint16_t offset, std::uint32_t room) {
  platform::Memory& bank = machine.Bank();
  platform::Memory want = bank;
  const bool marked = !file.empty() && file[0] == 0xFD;
  const std::uint32_t length =
      file.size() >= 7 ? static_cast<std::uint32_t>(file[5] | file[6] << 8) : 0;
  try {
    graphics::LoadImageFile(machine, ".\\T1.CMP", offset);
  } catch (const platform::PlatformError& error) {
    Expect(error.Number() == platform::kBadFileMode && (!marked || length > room));
    Expect(Same(bank, want));
    return false;
  }
  Expect(marked && length <= room);
  const std::size_t present =
      std::min<std::size_t>(length, file.size() - std::min<std::size_t>(7, file.size()));
  for (std::size_t i = 0; i < present; ++i)
    want[static_cast<std::uint16_t>(offset + i)] = file[7 + i];
  Expect(Same(bank, want));
  return true;
}

// DESSCR writes only from its destination up to the end of the run that passes 16384 bytes.
void CheckedUnpack(platform::Memory& bank, std::uint16_t source, std::uint16_t destination) {
  platform::Memory want = bank;
  graphics::DESSCR(bank, source, destination);
  for (int i = 0; i < graphics::kUnpackedPictureSize + 126; ++i) {
    const auto at = static_cast<std::uint16_t>(destination + i);
    want[at] = bank[at];
  }
  Expect(Same(bank, want));
}

}  // namespace

int ScreenFile(const std::uint8_t* data, std::size_t size) {
  static const ScratchDirectory directory;
  const std::vector<std::uint8_t> file(data, data + size);
  std::ofstream(directory.Path() / "T1.CMP", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(size));

  Host host;
  platform::Machine machine(host, {directory.Path(), 1});
  platform::Memory& bank = machine.Bank();
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    bank[static_cast<std::uint16_t>(i)] = Pattern(static_cast<std::uint16_t>(i));
  }
  machine.Video().SetGraphicsMode();

  const std::uint32_t bufferRoom = kKeyboardHandler - kPackedFileBuffer;
  if (CheckedLoad(machine, file, kPackedFileBuffer, bufferRoom)) {
    CheckedUnpack(bank, kPackedFileBuffer, graphics::kLineOffsetTable);
    CheckedUnpack(bank, kPackedFileBuffer, graphics::kPictureArea);
    graphics::ShowScreenFile(machine, "T1");
  }
  CheckedLoad(machine, file, kKeyboardHandler, graphics::kKeyboardHandlerSize);
  return 0;
}

}  // namespace estirpe::fuzz
