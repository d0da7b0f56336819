#include "host/sdl/Presenter.h"

#include <iostream>

#include "host/sdl/GpuProbe.h"
#include "host/sdl/RendererPresenter.h"
#include "host/sdl/SurfacePresenter.h"

namespace estirpe::host::sdl {

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, RendererChoice choice) {
  const bool gpu = choice == RendererChoice::kGpu || (choice == RendererChoice::kAuto && [] {
                     const std::string name = GlRendererName();
                     return !name.empty() && !IsSoftwareRasterizer(name);
                   }());
  if (gpu) {
    if (auto presenter = RendererPresenter::Create(window)) return presenter;
    if (choice == RendererChoice::kGpu) {
      std::cerr << "estirpe: no renderer on a GPU (" << SDL_GetError()
                << "); drawing on the processor\n";
    }
  }
  return std::make_unique<SurfacePresenter>(window);
}

}  // namespace estirpe::host::sdl
