#pragma once
// How the woman and the beasts wander: they enter at the left edge at a random height, walk
// across the field and back, and drift up and down at random speeds between two bounds.

#include <cstdint>

#include "shell/Program.h"

namespace estirpe::game {

struct WanderSlot {
  std::int16_t& row;
  std::int16_t& col;
  std::int16_t& dir;
  std::int16_t& dy;
};

struct WanderRule {
  std::int16_t walkingLeft;  // the creature's code for walking left; walking right is 0
  std::int16_t upperBound;   // it turns up when its row passes this
};

// With the slot empty: enters with probability 0.02, setting row, column, direction and
// step. Returns whether it entered.
bool WanderEnter(shell::Program& program, WanderSlot slot);
// One frame's move: a column along, turning at the edges, and the vertical step.
void WanderMove(shell::Program& program, WanderSlot slot, WanderRule rule);

}  // namespace estirpe::game
