// How long closing the window takes to end the program, from each kind of wait: a player takes
// the program into the wait, another thread closes the window as the window system would, and
// the time runs from that close to the end of the run with the window, renderer and sound
// device gone. Reports the median and the worst of each kind, in milliseconds.
//   estirpe_window_close [RUNS]   (under xvfb-run, or with SDL_VIDEODRIVER=dummy)

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "support/StagedPlayer.h"
#include "support/WaitKinds.h"

namespace {

using Clock = std::chrono::steady_clock;

// The other thread's close, asked for by the player at the moment the program is in the wait.
class Closer {
 public:
  Closer()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          asked_.wait(lock, [this] { return go_; });
          closedAt_ = Clock::now();
          estirpe::testing::PushSdlQuit();
        }) {}
  void Close() {
    const std::lock_guard lock(mutex_);
    go_ = true;
    asked_.notify_one();
  }
  Clock::time_point ClosedAt() {
    thread_.join();
    return closedAt_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable asked_;
  bool go_ = false;
  Clock::time_point closedAt_;
  std::thread thread_;
};

double OneClose(const estirpe::testing::WaitKind& wait) {
  using namespace estirpe;
  host::sdl::SdlOptions options;
  options.scale = 1;
  auto sdl = std::make_unique<host::sdl::SdlHost>(options);
  testing::StagedPlayer player(*sdl, wait.steps);
  Closer closer;
  player.onClose = [&closer] { closer.Close(); };
  platform::Machine machine(player, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);
  player.program = &program;
  try {
    wait.run(program);
  } catch (const host::WindowClosed&) {
  }
  sdl.reset();
  const Clock::time_point ended = Clock::now();
  return std::chrono::duration<double, std::milli>(ended - closer.ClosedAt()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
  for (const estirpe::testing::WaitKind& wait : estirpe::testing::WaitKinds()) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) ms.push_back(OneClose(wait));
    std::sort(ms.begin(), ms.end());
    std::printf("%-16s median %7.2f ms, max %7.2f ms (%d runs)\n", wait.name, ms[ms.size() / 2],
                ms.back(), runs);
  }
  return 0;
}
