#pragma once
// The music-string notation of the speaker: T tempo, O octave, notes C D E F G with a length,
// P rests, blanks. Tempo and octave carry over from one string to the next.

#include <cstdint>

#include <string_view>
#include <vector>
#include "platform/Checksum.h"

namespace estirpe::platform {

struct MusicNote {
  double frequency = 0.0;  // 0 for a rest
  std::int32_t soundSteps = 0;
  std::int32_t silentSteps = 0;
};

class MusicState {
 public:
  // The notes of one string, in order; throws PlatformError 5 for anything outside the
  // notation, leaving the state as it was.
  std::vector<MusicNote> Parse(std::string_view music);

  int Tempo() const { return tempo_; }
  int Octave() const { return octave_; }
  void HashState(Checksum& hash) const {
    hash.Add(tempo_);
    hash.Add(octave_);
    hash.Add(length_);
  }

 private:
  int tempo_ = 120;
  int octave_ = 4;
  int length_ = 4;
};

}  // namespace estirpe::platform
