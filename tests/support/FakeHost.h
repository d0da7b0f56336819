#pragma once
// A host for unit tests: a clock that moves only when the code under test waits, key events
// that arrive at set times, and a record of every speaker entry.

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "host/Host.h"

namespace estirpe::testing {

class FakeHost : public host::Host {
 public:
  host::Cycles Now() override { return now_; }
  std::optional<host::Event> PollEvent() override {
    if (timed_.empty() || timed_.front().first > now_) return std::nullopt;
    host::Event event = std::move(timed_.front().second);
    timed_.pop_front();
    return event;
  }
  void WaitUntil(host::Cycles deadline) override {
    ++waits;
    const host::Cycles next = timed_.empty() ? deadline : std::min(deadline, timed_.front().first);
    now_ = std::max(now_, next);
  }
  void Present(const host::Frame& frame) override {
    ++presents;
    lastFrame = frame;
  }
  void Sound(const host::SpeakerEntry& entry) override { sounds.push_back(entry); }

  // Events arrive in the order given; each no earlier than `at`.
  void At(host::Cycles at, host::Event event) { timed_.emplace_back(at, std::move(event)); }
  void Type(host::Cycles at, std::string_view text) {
    for (const char c : text) At(at, host::TextEvent{std::string(1, c)});
  }
  void Key(host::Cycles at, std::uint8_t scanCode, bool down) {
    At(at, host::KeyEvent{scanCode, down});
  }
  void SetNow(host::Cycles now) { now_ = now; }

  std::vector<host::SpeakerEntry> sounds;
  host::Frame lastFrame;
  int presents = 0;
  int waits = 0;

 private:
  host::Cycles now_ = 0;
  std::deque<std::pair<host::Cycles, host::Event>> timed_;
};

}  // namespace estirpe::testing
