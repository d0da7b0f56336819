#pragma once
// Whether this machine has a GPU worth drawing with. Without one, GL still works through a
// rasterizer in software, which costs far more than drawing only the changed parts directly,
// and merely loading it costs a tenth of a second and tens of megabytes.

#include <string>
#include <string_view>

namespace estirpe::host::sdl {

// Whether a GL_RENDERER string names a rasterizer that runs on the processor.
bool IsSoftwareRasterizer(std::string_view glRenderer);

// Whether a display adapter, by its name and its device id as Windows gives them ("PCI\\VEN_10DE&
// DEV_...") is none of a GPU's: Windows' basic adapter, Wine's adapter where it knows of no GPU,
// a rasterizer in software.
bool IsSoftwareAdapter(std::string_view name, std::string_view deviceId);

// False when the system plainly has no GPU (on Linux: no DRM device; on Windows: the primary
// display adapter is not a GPU's), so that GL need not even be loaded to find out, which under
// Wine takes seconds; true when there may be one. Costs a few milliseconds.
bool MayHaveGpu();

// GL_RENDERER of the GL context current on this thread, or "" when there is none.
std::string CurrentGlRenderer();

}  // namespace estirpe::host::sdl
