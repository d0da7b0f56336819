#include "host/sdl/Presenter.h"

#include <iostream>
#include <stdexcept>

#include "host/sdl/GpuProbe.h"
#include "host/sdl/RendererPresenter.h"
#include "host/sdl/SurfacePresenter.h"

namespace estirpe::host::sdl {

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, RendererChoice choice) {
  if (choice == RendererChoice::kGpu || (choice == RendererChoice::kAuto && MayHaveGpu())) {
    if (auto presenter = RendererPresenter::Create(window, choice == RendererChoice::kAuto)) {
      return presenter;
    }
    if (choice == RendererChoice::kGpu) {
      std::cerr << "estirpe: no renderer on a GPU (" << SDL_GetError()
                << "); drawing on the processor\n";
    }
  }
  try {
    return std::make_unique<SurfacePresenter>(window);
  } catch (const std::runtime_error&) {
    // A video driver that gives windows no pixels of their own: any renderer will do.
    if (auto presenter = RendererPresenter::Create(window, false)) return presenter;
    throw;
  }
}

}  // namespace estirpe::host::sdl
