#include "host/sdl/GpuProbe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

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

bool MayHaveGpu() {
#ifdef __linux__
  // Every GPU the kernel drives shows up as a DRM device.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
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
