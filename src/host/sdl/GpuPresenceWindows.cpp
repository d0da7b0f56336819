// Windows: the primary display adapter says whose it is, without loading any GL or Direct3D.

#include <windows.h>

#include <string>

#include "host/sdl/GpuProbe.h"

namespace estirpe::host::sdl {

namespace {

std::string Utf8(const wchar_t* text) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  std::string converted(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), bytes, nullptr, nullptr);
  converted.pop_back();  // the terminating NUL
  return converted;
}

}  // namespace

bool MayHaveGpu() {
  DISPLAY_DEVICEW device{};
  device.cb = sizeof device;
  for (DWORD index = 0; ::EnumDisplayDevicesW(nullptr, index, &device, 0) != 0; ++index) {
    if ((device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0) {
      return !IsSoftwareAdapter(Utf8(device.DeviceString), Utf8(device.DeviceID));
    }
    device = DISPLAY_DEVICEW{};
    device.cb = sizeof device;
  }
  return true;  // none told: GL is tried, and its rasterizer's name then decides
}

}  // namespace estirpe::host::sdl
