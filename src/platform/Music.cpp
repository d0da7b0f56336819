#include "platform/Music.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "platform/PlatformError.h"

namespace estirpe::platform {

namespace {

constexpr double kTimerHz = 1193182.0;
// A whole note at tempo 1, in steps of 2048 timer cycles: four quarter notes of 60 s.
constexpr int kWholeNoteAtTempoOne = 139825;
// Timer divisors of C D E F G in octave 0; each octave up halves them.
constexpr std::array<int, 5> kOctaveZeroDivisors = {18078, 16070, 14463, 13559, 12052};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    while (position_ < text_.size() && text_[position_] == ' ') ++position_;
    return position_ >= text_.size();
  }
  char Take() { return text_[position_++]; }
  // A number right after a command; none there gives nullopt.
  std::optional<int> Number() {
    int value = 0;
    std::size_t digits = 0;
    while (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_]))) {
      if (value > 9999) Fail();
      value = value * 10 + (text_[position_++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }
  int NumberIn(int low, int high) {
    const std::optional<int> value = Number();
    if (!value || *value < low || *value > high) Fail();
    return *value;
  }
  [[noreturn]] void Fail() const {
    throw PlatformError(kIllegalFunctionCall, "music string \"" + std::string(text_) + "\"",
                        "not playable at position " + std::to_string(position_));
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::vector<MusicNote> MusicState::Parse(std::string_view music) {
  Reader reader(music);
  int tempo = tempo_;
  int octave = octave_;
  std::vector<MusicNote> notes;
  while (!reader.AtEnd()) {
    const char command = reader.Take();
    if (command == 'T') {
      tempo = reader.NumberIn(32, 255);
    } else if (command == 'O') {
      octave = reader.NumberIn(0, 6);
    } else if (command == 'P' || (command >= 'C' && command <= 'G')) {
      int length = length_;
      if (command == 'P') {
        length = reader.NumberIn(1, 64);
      } else if (const std::optional<int> given = reader.Number()) {
        if (*given < 1 || *given > 64) reader.Fail();
        length = *given;
      }
      const std::int32_t duration = kWholeNoteAtTempoOne / tempo / length;
      if (command == 'P') {
        notes.push_back(MusicNote{0.0, 0, duration});
      } else {
        const int divisor = kOctaveZeroDivisors[static_cast<std::size_t>(command - 'C')] >> octave;
        // Normal articulation: seven eighths sound, the last eighth is silent.
        notes.push_back(MusicNote{kTimerHz / divisor, duration - duration / 8, duration / 8});
      }
    } else {
      reader.Fail();
    }
  }
  tempo_ = tempo;
  octave_ = octave;
  return notes;
}

}  // namespace estirpe::platform
