#include "game/Wandering.h"

#include <cmath>

namespace estirpe::game {

namespace {

constexpr std::int16_t kWalkingRight = 0;
constexpr std::int16_t kLowerBound = 56;
constexpr std::int16_t kLeftCol = 2;
constexpr std::int16_t kRightCol = 67;

std::int16_t Draw(shell::Program& program, double scale, int plus) {
  return static_cast<std::int16_t>(std::floor(scale * program.machine.Rnd()) + plus);
}
std::int16_t TurningStep(shell::Program& program) {
  return Draw(program, 5, -2);
}
std::int16_t DownwardStep(shell::Program& program) {
  return Draw(program, 4, 1);
}
std::int16_t UpwardStep(shell::Program& program) {
  return static_cast<std::int16_t>(-Draw(program, 4, 1));
}

}  // namespace

bool WanderEnter(shell::Program& program, WanderSlot slot) {
  if (!(program.machine.Rnd() > 0.98)) return false;
  slot.row = Draw(program, 90, 56);
  slot.col = 0;
  slot.dir = kWalkingRight;
  slot.dy = TurningStep(program);
  return true;
}

void WanderMove(shell::Program& program, WanderSlot slot, WanderRule rule) {
  if (slot.dir == kWalkingRight) {
    ++slot.col;
    if (slot.col > kRightCol) {
      slot.col = kRightCol;
      slot.dir = rule.walkingLeft;
      slot.dy = TurningStep(program);
    }
  }
  if (slot.dir == rule.walkingLeft) {
    --slot.col;
    if (slot.col < kLeftCol) {
      slot.col = kLeftCol;
      slot.dir = kWalkingRight;
      slot.dy = TurningStep(program);
    }
  }
  slot.row = static_cast<std::int16_t>(slot.row + slot.dy);
  // A bound changes only the step: the creature may pass it by a few lines first.
  if (slot.row < kLowerBound) slot.dy = DownwardStep(program);
  if (slot.row > rule.upperBound) slot.dy = UpwardStep(program);
}

}  // namespace estirpe::game
