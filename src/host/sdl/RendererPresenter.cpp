#include "host/sdl/RendererPresenter.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "host/sdl/FrameDiff.h"
#include "host/sdl/GpuProbe.h"
#include "host/sdl/ScreenLayout.h"

namespace estirpe::host::sdl {

namespace {

std::runtime_error SdlFailure(const std::string& what) {
  return std::runtime_error("cannot " + what + ": " + SDL_GetError());
}

SDL_Rect ToSdl(const Rect& r) {
  return SDL_Rect{r.x, r.y, r.w, r.h};
}

int Pitch(const Frame& frame) {
  return frame.width * static_cast<int>(sizeof(std::uint32_t));
}

// SDL's OpenGL renderer, where SDL has one and the user chose no other: the one renderer that can
// say what draws for it (Direct3D, SDL's first choice on Windows, cannot, and is drawn in
// software where there is no GPU, as under Wine). -1, SDL's own choice, elsewhere.
int NamedRendererIndex() {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return -1;
  for (int index = 0; index < SDL_GetNumRenderDrivers(); ++index) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(index, &info) == 0 && std::string_view(info.name) == "opengl") {
      return index;
    }
  }
  return -1;
}

}  // namespace

std::unique_ptr<RendererPresenter> RendererPresenter::Create(SDL_Window* window, bool realGpuOnly) {
  constexpr Uint32 kFlags =
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
  // Only a renderer on a real GPU will do: one whose rasterizer can be named, if there is one.
  const int named = realGpuOnly ? NamedRendererIndex() : -1;
  RendererPtr renderer(SDL_CreateRenderer(window, named, kFlags));
  if (!renderer && named >= 0) renderer.reset(SDL_CreateRenderer(window, -1, kFlags));
  if (!renderer) return nullptr;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer.get(), &info) != 0 ||
      (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
    return nullptr;
  }
  // SDL's GL renderers leave their context current; the others (Direct3D, Metal) are on a GPU.
  if (realGpuOnly && std::string_view(info.name).rfind("opengl", 0) == 0 &&
      IsSoftwareRasterizer(CurrentGlRenderer())) {
    SDL_SetError("GL draws in software here");
    return nullptr;
  }
  auto presenter = std::make_unique<RendererPresenter>(std::move(renderer));
  presenter->Redraw();
  return presenter;
}

bool RendererPresenter::Prepare() {
  SDL_Renderer* r = renderer_.get();
  bool fresh = false;
  int w = 0;
  int h = 0;
  if (frameTexture_) SDL_QueryTexture(frameTexture_.get(), nullptr, nullptr, &w, &h);
  if (!frameTexture_ || w != last_.width || h != last_.height) {
    // RGB888 is one 32-bit 0x00RRGGBB per pixel: the frame's own layout.
    frameTexture_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          last_.width, last_.height));
    if (!frameTexture_) throw SdlFailure("create the frame texture");
    SDL_SetTextureScaleMode(frameTexture_.get(), SDL_ScaleModeNearest);
    SDL_UpdateTexture(frameTexture_.get(), nullptr, last_.pixels.data(), Pitch(last_));
    fresh = true;
  }
  int outputWidth = 0;
  int outputHeight = 0;
  const StatusLayout status = Status(outputWidth, outputHeight);
  const ScreenLayout layout =
      LayOut(last_.width, last_.height, outputWidth, PictureHeight(status, outputHeight));
  const int sw = last_.width * layout.scaleX;
  const int sh = last_.height * layout.scaleY;
  if (fresh || !scaledTexture_ || sw != scaledWidth_ || sh != scaledHeight_) {
    scaledTexture_.reset(
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sw, sh));
    if (!scaledTexture_) throw SdlFailure("create the scaling texture");
    SDL_SetTextureScaleMode(scaledTexture_.get(), SDL_ScaleModeLinear);
    scaledWidth_ = sw;
    scaledHeight_ = sh;
    SDL_SetRenderTarget(r, scaledTexture_.get());
    SDL_RenderCopy(r, frameTexture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    fresh = true;
  }
  return !fresh;
}

StatusLayout RendererPresenter::Status(int& outputWidth, int& outputHeight) {
  SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
  return status_.Layout(outputWidth, outputHeight);
}

void RendererPresenter::Compose() {
  SDL_Renderer* r = renderer_.get();
  SDL_SetRenderTarget(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  int outputWidth = 0;
  int outputHeight = 0;
  const StatusLayout status = Status(outputWidth, outputHeight);
  const Frame& drawn = status_.Line(outputWidth, outputHeight);
  if (!status_.Empty() && drawn.width > 0 && drawn.height > 0) {
    if (!statusTexture_ || statusDrawing_ != status_.Drawings()) {
      statusTexture_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                             drawn.width, drawn.height));
      if (!statusTexture_) throw SdlFailure("create the status texture");
      SDL_SetTextureScaleMode(statusTexture_.get(), SDL_ScaleModeNearest);
      SDL_UpdateTexture(statusTexture_.get(), nullptr, drawn.pixels.data(), Pitch(drawn));
      statusDrawing_ = status_.Drawings();
    }
    const SDL_Rect line = ToSdl(status.line);
    const SDL_Rect strip = ToSdl(status.strip);
    SDL_RenderSetClipRect(r, &strip);
    SDL_RenderCopy(r, statusTexture_.get(), nullptr, &line);
    SDL_RenderSetClipRect(r, nullptr);
  }
  if (!scaledTexture_) return;
  const SDL_Rect picture = ToSdl(
      LayOut(last_.width, last_.height, outputWidth, PictureHeight(status, outputHeight)).picture);
  SDL_RenderCopy(r, scaledTexture_.get(), nullptr, &picture);
}

void RendererPresenter::Show(const Frame& frame) {
  const bool sameSize = frame.width == last_.width && frame.height == last_.height;
  const std::vector<Rect> areas = sameSize ? ChangedAreas(last_, frame) : std::vector<Rect>{};
  last_ = frame;
  if (Prepare() && sameSize) {
    if (areas.empty()) return;
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderTarget(r, scaledTexture_.get());
    const int sx = scaledWidth_ / last_.width;
    const int sy = scaledHeight_ / last_.height;
    for (const Rect& area : areas) {
      const SDL_Rect from = ToSdl(area);
      const std::uint32_t* pixels =
          &last_.pixels[static_cast<std::size_t>(area.y) * static_cast<std::size_t>(last_.width) +
                        static_cast<std::size_t>(area.x)];
      SDL_UpdateTexture(frameTexture_.get(), &from, pixels, Pitch(last_));
      const SDL_Rect to{area.x * sx, area.y * sy, area.w * sx, area.h * sy};
      SDL_RenderCopy(r, frameTexture_.get(), &from, &to);
    }
    SDL_SetRenderTarget(r, nullptr);
  }
  Compose();
  SDL_RenderPresent(renderer_.get());
}

void RendererPresenter::SetStatus(StatusWords words) {
  status_.Set(std::move(words));
  statusTexture_.reset();
  // The picture's area may have changed with the strip's coming or going.
  if (!last_.pixels.empty()) Prepare();
  Compose();
  SDL_RenderPresent(renderer_.get());
}

void RendererPresenter::Redraw() {
  statusTexture_.reset();
  if (!last_.pixels.empty()) {
    // What the GPU held may be gone (a reset of the device): build it all again.
    frameTexture_.reset();
    scaledTexture_.reset();
    Prepare();
  }
  Compose();
  SDL_RenderPresent(renderer_.get());
}

Frame RendererPresenter::Capture() {
  if (!last_.pixels.empty()) Prepare();
  Compose();
  Frame frame;
  SDL_GetRendererOutputSize(renderer_.get(), &frame.width, &frame.height);
  frame.pixels.resize(static_cast<std::size_t>(frame.width) *
                      static_cast<std::size_t>(frame.height));
  if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGB888, frame.pixels.data(),
                           frame.width * static_cast<int>(sizeof(std::uint32_t))) != 0) {
    throw SdlFailure("read the window's pixels");
  }
  SDL_RenderPresent(renderer_.get());
  for (std::uint32_t& pixel : frame.pixels) pixel &= 0xFFFFFF;
  return frame;
}

}  // namespace estirpe::host::sdl
