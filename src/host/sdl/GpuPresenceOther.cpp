// Elsewhere there is no cheap way to tell: GL is tried, and its rasterizer's name then decides.

#include "host/sdl/GpuProbe.h"

namespace estirpe::host::sdl {

bool MayHaveGpu() {
  return true;
}

}  // namespace estirpe::host::sdl
