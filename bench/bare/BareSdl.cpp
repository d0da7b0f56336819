// What SDL itself costs a program like ours on this machine's sound server: a window drawn
// once, waits on its events, and an audio device of the program's rate playing silence.
//   estirpe_bare_sdl [BLOCK_SAMPLES]   (default 512; Esc or closing the window ends it)
// bench/present-cpu.sh runs it in place of the program: PROGRAM="estirpe_bare_sdl 4096".
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <SDL.h>

namespace {

void SDLCALL Silence(void* /*self*/, Uint8* stream, int bytes) {
  std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::atoi(argv[1]) : 512;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::cerr << "estirpe_bare_sdl: " << SDL_GetError() << "\n";
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Estirpe (bare SDL)", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 400, 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(samples);
  want.callback = &Silence;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) std::cerr << "estirpe_bare_sdl: no audio (" << SDL_GetError() << ")\n";
  SDL_PauseAudioDevice(device, 0);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  for (bool running = true; running;) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 200) == 0) continue;
    if (event.type == SDL_QUIT) running = false;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
  }
  if (device != 0) SDL_CloseAudioDevice(device);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
