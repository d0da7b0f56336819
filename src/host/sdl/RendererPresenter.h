#pragma once
// Frames drawn by an SDL renderer on the GPU, in step with the display's refresh, so that a
// picture never tears: the frame's changed parts go into a texture, which the GPU blows up by
// whole numbers into a second one and then stretches smoothly to the window.

#include <memory>

#include "host/sdl/Presenter.h"
#include "host/sdl/SdlHandles.h"
#include "host/sdl/StatusBar.h"

namespace estirpe::host::sdl {

class RendererPresenter final : public Presenter {
 public:
  // nullptr when no renderer on the GPU can be made for the window, or, with `realGpuOnly`,
  // when the GPU that GL reports is a rasterizer in software.
  static std::unique_ptr<RendererPresenter> Create(SDL_Window* window, bool realGpuOnly);
  explicit RendererPresenter(RendererPtr renderer) : renderer_(std::move(renderer)) {}

  void Show(const Frame& frame) override;
  void Redraw() override;
  void SetStatus(StatusWords words) override;
  Frame Capture() override;
  bool OnGpu() const override { return true; }

 private:
  // Makes the textures fit the frame and the window; false when they had to be made anew.
  bool Prepare();
  void Compose();
  // The output's size, and where the status strip goes in it.
  StatusLayout Status(int& outputWidth, int& outputHeight);

  RendererPtr renderer_;
  TexturePtr frameTexture_;   // the frame as it came
  TexturePtr scaledTexture_;  // blown up by whole numbers
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  TexturePtr statusTexture_;    // the status line as drawn; none while there is none
  unsigned statusDrawing_ = 0;  // which drawing of it the texture holds
  Frame last_;
  StatusStrip status_;
};

}  // namespace estirpe::host::sdl
