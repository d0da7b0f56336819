#pragma once
// Where the game's images lie in the graphics bank, and their sizes in lines and words.

#include <cstdint>

namespace estirpe::game {

struct Image {
  std::int16_t offset;
  std::int16_t lines;
  std::int16_t words;
};

inline constexpr Image kPlayerWalk{1536, 43, 5};  // frames 0..2, 430 bytes apart
inline constexpr Image kPlayerBlow{2826, 43, 7};  // frame 3, drawn two lines higher
inline constexpr std::int16_t kPlayerFrameBytes = 430;
inline constexpr std::int16_t kPlayerFacingLeftBytes = 1892;
inline constexpr Image kWoman{5320, 41, 3};  // four images, 246 bytes apart
inline constexpr std::int16_t kWomanImageBytes = 246;
inline constexpr Image kCarriedRight{6304, 16, 7};
inline constexpr Image kCarriedLeft{6528, 16, 7};
inline constexpr Image kStar{6752, 33, 5};
inline constexpr Image kFoodItem{7082, 29, 4};
inline constexpr Image kSmallBeast{7314, 19, 5};
inline constexpr Image kLeavingChild{7504, 28, 3};
inline constexpr Image kBigBeastRight{7672, 47, 7};
inline constexpr Image kBigBeastLeft{8330, 47, 7};

// The bank offset of the player's image for a frame and facing.
constexpr std::int16_t PlayerImage(std::int16_t frame, std::int16_t facingLeft) {
  return static_cast<std::int16_t>(frame < 3
                                       ? kPlayerWalk.offset + kPlayerFrameBytes * frame +
                                             kPlayerFacingLeftBytes * facingLeft
                                       : kPlayerBlow.offset + kPlayerFacingLeftBytes * facingLeft);
}

}  // namespace estirpe::game
