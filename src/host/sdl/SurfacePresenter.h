#pragma once
// Frames drawn on the processor straight into the window's own pixels (SDL's window surface,
// shared memory with the X server where it can), redoing and sending only what changed.

#include <optional>
#include <vector>

#include "host/sdl/Presenter.h"
#include "host/sdl/SoftwareScaler.h"
#include "host/sdl/StatusBar.h"

namespace estirpe::host::sdl {

class SurfacePresenter final : public Presenter {
 public:
  // Throws std::runtime_error if the window has no pixels to draw on.
  explicit SurfacePresenter(SDL_Window* window);

  void Show(const Frame& frame) override;
  void Redraw() override;
  void SetStatus(StatusWords words) override;
  Frame Capture() override;
  bool OnGpu() const override { return false; }

 private:
  SDL_Surface* Surface();
  StatusLayout Status(const SDL_Surface& surface) const {
    return status_.Layout(surface.w, surface.h);
  }
  // Whether the scaler and the buffer still fit the surface, the status strip and the last
  // frame.
  bool Fits(const SDL_Surface& surface) const;
  void DrawAll(SDL_Surface& surface);
  // Where the scaler draws: the surface itself when it holds 0x00RRGGBB, else a buffer that is
  // converted into it rectangle by rectangle.
  PixelTarget Target(SDL_Surface& surface);
  void Send(SDL_Surface& surface);

  SDL_Window* window_;
  Frame last_;
  mutable StatusStrip status_;  // laid out again only when the surface's size changes
  std::optional<SoftwareScaler> scaler_;
  SDL_Surface* surface_ = nullptr;  // the window's, drawn on last
  std::vector<std::uint32_t> buffer_;
  std::vector<SDL_Rect> changed_;
};

}  // namespace estirpe::host::sdl
