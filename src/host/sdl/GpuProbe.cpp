#include "host/sdl/GpuProbe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <type_traits>

#include <SDL.h>
#include <SDL_opengl.h>

#include "host/sdl/SdlHandles.h"

namespace estirpe::host::sdl {

bool IsSoftwareRasterizer(std::string_view glRenderer) {
  // Mesa's llvmpipe, softpipe and swrast, Google's SwiftShader, Windows' own GDI fallback.
  constexpr std::array<std::string_view, 6> kNames = {
      "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic"};
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(kNames.begin(), kNames.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

std::string GlRendererName() {
  // A hidden window of its own, so that the program's window is not turned into a GL one for
  // nothing.
  const WindowPtr window(SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
  if (!window) return "";
  const GlContextPtr context(SDL_GL_CreateContext(window.get()));
  if (!context) return "";
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return "";
  const GLubyte* name = getString(GL_RENDERER);
  return name == nullptr ? "" : std::string(reinterpret_cast<const char*>(name));
}

}  // namespace estirpe::host::sdl
