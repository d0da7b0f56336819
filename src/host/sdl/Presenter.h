#pragma once
// What puts the frames in the window: on the processor into the window's own pixels, sending
// the window only the parts that changed, or through a GPU where there is a real one.

#include <memory>

#include <SDL.h>

#include "host/sdl/SdlHost.h"
#include "host/sdl/StatusBar.h"

namespace estirpe::host::sdl {

class Presenter {
 public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  virtual ~Presenter() = default;

  // A new frame, of a valid size; shows what differs from the last.
  virtual void Show(const Frame& frame) = 0;
  // Draws the whole window again from the last frame (black before the first): its size has
  // changed, or it was uncovered, or the GPU lost what it held.
  virtual void Redraw() = 0;
  // A line about the run, its words already drawn (none: no line), shown at once in a strip
  // below the picture, whose area shrinks to make room. While the strip keeps its height only
  // the strip is drawn again.
  virtual void SetStatus(StatusWords words) = 0;
  // The whole window as it shows now, bars included, 0xRRGGBB.
  virtual Frame Capture() = 0;
  virtual bool OnGpu() const = 0;
};

// kSoftware draws on the processor; kGpu uses an SDL renderer on the GPU when one can be made
// (and says once on stderr when not); kAuto uses the GPU when it is a real one, not a
// rasterizer in software behind GL, and does not load GL at all where there is plainly no GPU.
// Throws std::runtime_error if nothing can draw at all.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, RendererChoice choice);

}  // namespace estirpe::host::sdl
