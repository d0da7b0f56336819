// Plays a game in the SDL window for a number of seconds with nobody at the keys and reports
// how evenly its frames come: the mean frame period against one timer tick, how late each
// frame starts after its tick, and the CPU time the process used. With "quiet", no creature
// comes onto the field, so no blow or wound holds a frame up and every frame should take
// exactly one tick.
//   estirpe_frame_pacing [SECONDS] [quiet] [SCALE]
// SCALE sets the window's size as a multiple of 320x240, as --scale does; by default the
// largest that fits the desktop.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "game/Game.h"
#include "host/process/CpuTime.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/Routines.h"

namespace {

double CpuSeconds() {
  return std::chrono::duration<double>(estirpe::host::process::ProcessCpuTime()).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace estirpe;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  host::sdl::SdlOptions options;
  options.mute = true;
  options.scale = argc > 3 ? std::atoi(argv[3]) : 0;
  host::sdl::SdlHost sdl(options);
  platform::Machine machine(sdl, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);
  shell::Startup(program);
  machine.Video().SetGraphicsMode();
  machine.Video().SetPalette(1);
  if (argc > 2 && std::string(argv[2]) == "quiet") {
    machine.Random().Script(std::deque<double>(1'000'000, 0.0));
  }
  game::SetUpGame(program);
  // The first frame ends on a tick wherever it began; time and CPU count from there, so that
  // neither the start-up nor a first frame cut short weighs in.
  game::PlayFrame(program);
  const double cpuBefore = CpuSeconds();
  // ms after the real moment of its tick at which the frame starts
  std::vector<double> lateness;
  const auto start = std::chrono::steady_clock::now();
  int frames = 0;  // frames that ran to their wait; the last frame of a game ends before it
  while (frames < static_cast<int>(seconds * platform::Machine::kTicksPerSecond)) {
    const host::Cycles late = sdl.PacedNow() - machine.Now();
    if (game::PlayFrame(program)) {
      game::SetUpGame(program);
      continue;
    }
    ++frames;
    lateness.push_back(static_cast<double>(late) * 1000.0 / host::kTimerHz);
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double tick = 1.0 / platform::Machine::kTicksPerSecond;
  std::sort(lateness.begin() + 1, lateness.end());
  const double cpu = CpuSeconds() - cpuBefore;
  std::printf("frames %d in %.3f s: mean period %.4f ms (tick %.4f ms, %+.3f%%)\n", frames, elapsed,
              elapsed / frames * 1000, tick * 1000, (elapsed / frames / tick - 1) * 100);
  std::printf("frame start after its tick: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
              lateness[lateness.size() / 2], lateness[lateness.size() * 99 / 100], lateness.back());
  std::printf("cpu %.2f s, %.2f%% of one core\n", cpu, cpu / elapsed * 100);
  return 0;
}
