#include "host/sdl/SurfacePresenter.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/sdl/FrameDiff.h"

namespace estirpe::host::sdl {

namespace {

std::runtime_error SdlFailure(const std::string& what) {
  return std::runtime_error("cannot " + what + ": " + SDL_GetError());
}

// Locks a surface that needs it for as long as its pixels are touched.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface& surface) : surface_(surface) {
    if (SDL_MUSTLOCK(&surface_) && SDL_LockSurface(&surface_) != 0) {
      throw SdlFailure("lock the window's pixels");
    }
  }
  ~SurfaceLock() {
    if (SDL_MUSTLOCK(&surface_)) SDL_UnlockSurface(&surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface& surface_;
};

bool Direct(const SDL_Surface& surface) {
  return surface.format->format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

SurfacePresenter::SurfacePresenter(SDL_Window* window) : window_(window) {
  Surface();
}

SDL_Surface* SurfacePresenter::Surface() {
  // SDL gives the window new pixels whenever its size changes.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) throw SdlFailure("draw in the window");
  return surface;
}

bool SurfacePresenter::Fits(const SDL_Surface& surface) const {
  return &surface == surface_ && scaler_ && scaler_->OutputWidth() == surface.w &&
         scaler_->OutputHeight() == PictureHeight(Status(surface), surface.h) &&
         scaler_->FrameWidth() == last_.width && scaler_->FrameHeight() == last_.height;
}

PixelTarget SurfacePresenter::Target(SDL_Surface& surface) {
  if (Direct(surface)) {
    return PixelTarget{static_cast<std::uint32_t*>(surface.pixels), surface.w, surface.h,
                       surface.pitch / static_cast<int>(sizeof(std::uint32_t))};
  }
  buffer_.resize(static_cast<std::size_t>(surface.w) * static_cast<std::size_t>(surface.h));
  return PixelTarget{buffer_.data(), surface.w, surface.h, surface.w};
}

void SurfacePresenter::Send(SDL_Surface& surface) {
  if (changed_.empty()) return;
  if (!Direct(surface)) {
    const SurfaceLock lock(surface);
    for (const SDL_Rect& r : changed_) {
      const std::size_t from = static_cast<std::size_t>(r.y) * static_cast<std::size_t>(surface.w) +
                               static_cast<std::size_t>(r.x);
      auto* to = static_cast<std::uint8_t*>(surface.pixels) +
                 static_cast<std::ptrdiff_t>(r.y) * surface.pitch +
                 static_cast<std::ptrdiff_t>(r.x) * surface.format->BytesPerPixel;
      SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, &buffer_[from],
                        surface.w * static_cast<int>(sizeof(std::uint32_t)), surface.format->format,
                        to, surface.pitch);
    }
  }
  if (SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size())) !=
      0) {
    throw SdlFailure("show the picture");
  }
}

void SurfacePresenter::DrawAll(SDL_Surface& surface) {
  surface_ = &surface;
  const StatusLayout status = Status(surface);
  if (last_.pixels.empty() && status.strip.h == 0) {
    scaler_.reset();
    SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 0, 0, 0));
    if (!Direct(surface)) buffer_.clear();
    if (SDL_UpdateWindowSurface(window_) != 0) throw SdlFailure("show the picture");
    return;
  }
  if (!last_.pixels.empty() && !Fits(surface)) {
    scaler_.emplace(last_.width, last_.height, surface.w, PictureHeight(status, surface.h));
  }
  changed_.assign(1, SDL_Rect{0, 0, surface.w, surface.h});
  {
    const SurfaceLock lock(surface);
    const PixelTarget target = Target(surface);
    const PixelTarget above = Above(target, status);
    if (last_.pixels.empty()) {
      for (int y = 0; y < above.height; ++y) {
        std::fill_n(above.pixels + static_cast<std::ptrdiff_t>(y) * above.pitch, above.width, 0u);
      }
    } else {
      scaler_->DrawAll(last_, above);
    }
    DrawStatus(status_.Line(surface.w, surface.h), status, target);
  }
  Send(surface);
}

void SurfacePresenter::Show(const Frame& frame) {
  const std::vector<Rect> areas =
      last_.pixels.empty() ? std::vector<Rect>{} : ChangedAreas(last_, frame);
  const bool sameSize =
      !last_.pixels.empty() && frame.width == last_.width && frame.height == last_.height;
  last_ = frame;
  SDL_Surface* surface = Surface();
  if (!sameSize || !Fits(*surface)) {
    DrawAll(*surface);
    return;
  }
  changed_.clear();
  {
    const SurfaceLock lock(*surface);
    const PixelTarget target = Above(Target(*surface), Status(*surface));
    for (const Rect& area : areas) {
      const Rect drawn = scaler_->Draw(last_, area, target);
      if (drawn.w > 0 && drawn.h > 0)
        changed_.push_back(SDL_Rect{drawn.x, drawn.y, drawn.w, drawn.h});
    }
  }
  Send(*surface);
}

void SurfacePresenter::Redraw() {
  DrawAll(*Surface());
}

void SurfacePresenter::SetStatus(StatusWords words) {
  status_.Set(std::move(words));
  SDL_Surface* surface = Surface();
  const StatusLayout status = Status(*surface);
  // The picture's area is as it was: only the strip changes.
  if (status.strip.h > 0 && Fits(*surface)) {
    {
      const SurfaceLock lock(*surface);
      DrawStatus(status_.Line(surface->w, surface->h), status, Target(*surface));
    }
    const Rect& strip = status.strip;
    changed_.assign(1, SDL_Rect{strip.x, strip.y, strip.w, strip.h});
    Send(*surface);
    return;
  }
  DrawAll(*surface);
}

Frame SurfacePresenter::Capture() {
  SDL_Surface* surface = Surface();
  if (!Fits(*surface)) DrawAll(*surface);
  Frame frame{surface->w, surface->h,
              std::vector<std::uint32_t>(static_cast<std::size_t>(surface->w) *
                                         static_cast<std::size_t>(surface->h))};
  const SurfaceLock lock(*surface);
  if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_RGB888, frame.pixels.data(),
                        surface->w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
    throw SdlFailure("read the window's pixels");
  }
  for (std::uint32_t& pixel : frame.pixels) pixel &= 0xFFFFFF;
  return frame;
}

}  // namespace estirpe::host::sdl
