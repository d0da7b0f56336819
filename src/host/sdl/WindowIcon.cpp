#include "host/sdl/WindowIcon.h"

#include <memory>

namespace estirpe::host::sdl {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

}  // namespace

void SetWindowIcon(SDL_Window& window, const std::vector<std::uint32_t>& argb, int size) {
  if (size <= 0 || argb.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {
    return;
  }
  // SDL only reads the pixels: it copies them for the window before the surface goes.
  std::vector<std::uint32_t> pixels = argb;
  const std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888));
  if (surface) SDL_SetWindowIcon(&window, surface.get());
}

}  // namespace estirpe::host::sdl
