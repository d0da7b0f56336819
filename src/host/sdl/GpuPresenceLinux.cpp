// Linux: every GPU the kernel drives shows up as a DRM device.

#include <filesystem>
#include <string>

#include "host/sdl/GpuProbe.h"

namespace estirpe::host::sdl {

bool MayHaveGpu() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace estirpe::host::sdl
