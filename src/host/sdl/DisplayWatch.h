#pragma once
// Xlib ends the process (status 1, with a line of its own) from inside whichever call finds the
// connection to the X server lost. This takes that over for the window's display: the loss is
// only noted, Xlib's calls on the dead connection return without doing anything, and the host's
// next wait ends the run as the window's failure, with its outputs finished. Nothing to do for
// other video drivers, nor where the program is built without Xlib.

#include <atomic>
#include <string>

#include <SDL.h>

// Xlib's own name for its Display, so that this header needs no Xlib.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

namespace estirpe::host::sdl {

class DisplayWatch {
 public:
  DisplayWatch() = default;
  // Puts Xlib's own handling back. Must outlive the window's connection to its display, which
  // may report its loss up to its close.
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

  // Watches the display of `window`, if it is an X display.
  void Watch(SDL_Window* window);
  bool Lost() const { return lost_.load(std::memory_order_acquire); }
  // The display's name, as DISPLAY gives it.
  const std::string& Name() const { return name_; }

  // For Xlib's callback.
  void NoteLost() { lost_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> lost_{false};
  std::string name_;
  bool watching_ = false;
  int (*previous_)(_XDisplay*) = nullptr;  // Xlib's handler of lost connections before ours
};

}  // namespace estirpe::host::sdl
