#pragma once
// A game set up on the real data files, played frame by frame, with keys held by writing the
// key table and random numbers given by the test.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "game/Game.h"
#include "game/GameState.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/Routines.h"
#include "support/FakeHost.h"
#include "support/GameChecks.h"

namespace estirpe::testing {

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() : machine(host, {ESTIRPE_BUILT_DATA, 7}), program(machine), g(program.game) {
    shell::Startup(program);
    machine.Video().SetGraphicsMode();
    machine.Video().SetPalette(1);
    machine.WriteColorSelect(0x30);
    NoCreatures();
    game::SetUpGame(program);
  }

  // Every random draw answers 0: no creature, no food item ever turns up.
  void NoCreatures() { Randoms(std::deque<double>(200000, 0.0)); }
  void Randoms(std::deque<double> values) { machine.Random().Script(std::move(values)); }
  void Hold(std::size_t action, bool held = true) {
    machine.Bank()[program.shell.keyAddr[action]] = held ? 1 : 0;
  }
  void HoldScan(std::uint8_t scanCode, bool held = true) {
    machine.Bank()[static_cast<std::uint16_t>(0xFF00 + scanCode)] = held ? 1 : 0;
  }
  std::optional<shell::Screen> Frame() { return game::PlayFrame(program); }
  std::optional<shell::Screen> Frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (auto next = Frame()) return next;
    }
    return std::nullopt;
  }
  std::string StatusRow() { return StatusRowText(machine.Video()); }

  FakeHost host;
  platform::Machine machine;
  shell::Program program;
  game::GameState& g;
};

}  // namespace estirpe::testing
