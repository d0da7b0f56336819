#pragma once
// A host for unit tests: the emulated clock runs without sleeping, key events arrive at set
// times (an event due at or before the moment the clock already reads is taken in at the next
// moment it moves to), and every speaker entry is kept.

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "platform/Machine.h"

namespace estirpe::testing {

class FakeHost : public host::Host {
 public:
  host::Cycles Wait(host::Cycles now, host::Cycles deadline) override {
    ++waits;
    now_ = timed_.empty() ? deadline : std::clamp(timed_.front().first, now + 1, deadline);
    return now_;
  }
  std::vector<host::Event> TakeEvents(host::Cycles now) override {
    now_ = now;
    std::vector<host::Event> events;
    while (!timed_.empty() && timed_.front().first <= now) {
      if (timed_.front().second) events.push_back(std::move(*timed_.front().second));
      timed_.pop_front();
    }
    return events;
  }
  void Present(const host::Frame& frame) override {
    ++presents;
    lastFrame = frame;
  }
  void Sound(const host::SpeakerEntry& entry) override { sounds.push_back(entry); }

  // Events arrive in the order given; each no earlier than `at`.
  void At(host::Cycles at, host::Event event) { timed_.emplace_back(at, std::move(event)); }
  // Lets the machine's clock run on to `at` through its idle polls, taking in what is due.
  void RunTo(platform::Machine& machine, host::Cycles at) {
    timed_.emplace_back(at, std::nullopt);
    while (machine.Now() < at) machine.Poll();
    machine.Sync();
  }
  void Type(host::Cycles at, std::string_view text) {
    for (const char c : text) At(at, host::TextEvent{std::string(1, c)});
  }
  void Key(host::Cycles at, std::uint8_t scanCode, bool down) {
    At(at, host::KeyEvent{scanCode, down});
  }

  std::vector<host::SpeakerEntry> sounds;
  host::Frame lastFrame;
  int presents = 0;
  int waits = 0;
  // Where the machine's clock stood when it last waited or took input.
  host::Cycles Now() const { return now_; }

 private:
  host::Cycles now_ = 0;
  // Events in order; an empty one only stops the clock there.
  std::deque<std::pair<host::Cycles, std::optional<host::Event>>> timed_;
};

}  // namespace estirpe::testing
