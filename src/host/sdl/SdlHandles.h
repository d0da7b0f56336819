#pragma once
// Owners for SDL's objects, so that each is released once and in the right order.

#include <memory>

#include <SDL.h>

namespace estirpe::host::sdl {

struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

// One started SDL subsystem; throws std::runtime_error naming `what` if it does not start.
class SdlSubsystem {
 public:
  SdlSubsystem(Uint32 flags, const char* what);
  ~SdlSubsystem() {
    if (flags_ != 0) SDL_QuitSubSystem(flags_);
  }
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;

  // Leaves the subsystem running, for a process that ends with it in a state SDL cannot leave.
  void Abandon() { flags_ = 0; }

 private:
  Uint32 flags_;
};

}  // namespace estirpe::host::sdl
