#pragma once
// Whether this machine has a GPU worth drawing with. Without one, GL still works through a
// rasterizer in software, which costs far more than drawing only the changed parts directly.

#include <string>
#include <string_view>

namespace estirpe::host::sdl {

// Whether a GL_RENDERER string names a rasterizer that runs on the processor.
bool IsSoftwareRasterizer(std::string_view glRenderer);

// GL_RENDERER of a GL context on the current video driver, or "" when none can be made.
std::string GlRendererName();

}  // namespace estirpe::host::sdl
