#pragma once
// A player who acts on what the program is doing, not on the clock: each step waits until the
// program is in a given state (and, if asked, has stayed in it for some ticks of its own clock),
// then presses or lets go of a key or a pad's button, or closes the window. The events go into
// SDL's queue as the window system would put them there, from the program's own thread, at one of
// its waits; so the same steps reach the same states however fast or loaded the machine is.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "host/ForwardingHost.h"
#include "shell/Program.h"

namespace estirpe::testing {

struct Stage {
  // Where the program must be; an empty one is anywhere.
  std::function<bool(const shell::Program&)> when;
  // How many ticks of the PC's clock it must have been there without a break.
  std::int64_t afterTicks = 0;
  // What the player does then; none: closes the window.
  std::function<void()> act;
};

void PushSdlKey(SDL_Scancode code, bool down);

inline Stage Press(SDL_Scancode key, std::function<bool(const shell::Program&)> when = {},
                   std::int64_t afterTicks = 0) {
  return {std::move(when), afterTicks, [key] { PushSdlKey(key, true); }};
}
inline Stage Release(SDL_Scancode key, std::function<bool(const shell::Program&)> when = {},
                     std::int64_t afterTicks = 0) {
  return {std::move(when), afterTicks, [key] { PushSdlKey(key, false); }};
}
inline Stage Close(std::function<bool(const shell::Program&)> when = {},
                   std::int64_t afterTicks = 0) {
  return {std::move(when), afterTicks, {}};
}

inline void PushSdlKey(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  SDL_PushEvent(&event);
}

inline void PushSdlQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// Between the machine and the SDL back-end (or whatever wraps it).
class StagedPlayer : public host::ForwardingHost {
 public:
  StagedPlayer(host::Host& inner, std::vector<Stage> stages)
      : ForwardingHost(inner), stages_(std::move(stages)) {}

  // Set once the program exists; nothing is done before.
  const shell::Program* program = nullptr;
  // Called instead of closing the window at a close step, when set (a bench closes it from
  // another thread to time it).
  std::function<void()> onClose;

  host::Cycles Wait(host::Cycles now, host::Cycles deadline) override {
    Act(now);
    return Inner().Wait(now, deadline);
  }
  std::vector<host::Event> TakeEvents(host::Cycles now) override {
    Act(now);
    return Inner().TakeEvents(now);
  }

  // Whether every step has been taken; the moment of the close, once it was asked.
  bool Done() const { return next_ == stages_.size(); }
  std::optional<host::Cycles> ClosedAt() const { return closedAt_; }

 private:
  void Act(host::Cycles now) {
    if (program == nullptr) return;
    while (next_ < stages_.size()) {
      const Stage& stage = stages_[next_];
      if (stage.when && !stage.when(*program)) {
        since_.reset();
        return;
      }
      if (!since_) since_ = now;
      if (now - *since_ < stage.afterTicks * host::kCyclesPerTick) return;
      since_.reset();
      ++next_;
      if (stage.act) {
        stage.act();
      } else {
        closedAt_ = now;
        if (onClose) {
          onClose();
        } else {
          PushSdlQuit();
        }
      }
    }
  }

  std::vector<Stage> stages_;
  std::size_t next_ = 0;
  std::optional<host::Cycles> since_;  // when the current step's state was first seen
  std::optional<host::Cycles> closedAt_;
};

}  // namespace estirpe::testing
