#include "host/sdl/GpuProbe.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <SDL.h>
#include <SDL_opengl.h>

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

bool IsSoftwareAdapter(std::string_view name, std::string_view deviceId) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Windows' own adapters without a GPU's driver (vendor 1414, Microsoft), and Wine's adapter
  // where it found no GPU to name (vendor 0000).
  return IsSoftwareRasterizer(name) || lower.find("microsoft basic") != std::string::npos ||
         deviceId.find("VEN_0000&") != std::string_view::npos ||
         deviceId.find("VEN_1414&") != std::string_view::npos;
}

std::string CurrentGlRenderer() {
  if (SDL_GL_GetCurrentContext() == nullptr) return "";
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return "";
  const GLubyte* name = getString(GL_RENDERER);
  return name == nullptr ? "" : std::string(reinterpret_cast<const char*>(name));
}

}  // namespace estirpe::host::sdl
