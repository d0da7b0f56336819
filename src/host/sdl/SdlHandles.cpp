#include "host/sdl/SdlHandles.h"

#include <stdexcept>
#include <string>

namespace estirpe::host::sdl {

SdlSubsystem::SdlSubsystem(Uint32 flags, const char* what) : flags_(flags) {
  // The program has its own main; SDL need not wrap it.
  SDL_SetMainReady();
  // The program answers the stop signals itself (host/process); SDL's handlers would make a
  // Ctrl-C a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(flags) != 0) {
    throw std::runtime_error(std::string("cannot start ") + what + ": " + SDL_GetError());
  }
}

}  // namespace estirpe::host::sdl
