#pragma once
// The program's table of 199 text items (default keys, action and key names, instruction
// lines, music strings), read one at a time through one shared read position.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace estirpe::shell {

inline constexpr std::size_t kDataItems = 199;

// Where each group of items begins.
inline constexpr std::size_t kKeyCountItem = 0;
inline constexpr std::size_t kRedefineCountItem = 7;
inline constexpr std::size_t kKeyNamesItem = 14;  // item 13 + s names scan code s
inline constexpr std::size_t kInstructionsItem = 143;
inline constexpr std::size_t kMusicItem = 164;

std::string_view DataItem(std::size_t index);

class DataTable {
 public:
  void Restore(std::size_t item) { position_ = item; }
  std::size_t Position() const { return position_; }
  // The item at the read position; reading past the last item ends the program (error 4 on
  // the PC, "Out of DATA"); the program's own reads never do.
  std::string_view Read();
  std::int16_t ReadNumber();

 private:
  std::size_t position_ = 0;
};

}  // namespace estirpe::shell
