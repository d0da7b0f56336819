// Keyboard latency in a game on the SDL back-end. Another thread presses a key at random
// moments, pushing the event into SDL's queue as the window system would; the program marks
// when the event reaches the key table and when the next frame starts, which is the frame
// that reads it. Reports the median, 99th percentile and worst of both, in milliseconds.
//   estirpe_key_latency [PRESSES]   (under xvfb-run, or with SDL_VIDEODRIVER=dummy)

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "game/Game.h"
#include "host/ForwardingHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/Routines.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t kRightKey = 25;  // P, the default key for walking right
constexpr SDL_Scancode kRightScancode = SDL_SCANCODE_P;

// Marks when each press of the key reaches the machine, which sets its key-table byte as it
// takes the event.
class WatchingHost : public estirpe::host::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  std::vector<estirpe::host::Event> TakeEvents(estirpe::host::Cycles now) override {
    auto events = ForwardingHost::TakeEvents(now);
    for (const auto& event : events) {
      if (const auto* key = std::get_if<estirpe::host::KeyEvent>(&event)) {
        if (key->scanCode == kRightKey && key->down) delivered.push_back(Clock::now());
      }
    }
    return events;
  }
  std::vector<Clock::time_point> delivered;
};

void Push(bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.type = event.type;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = kRightScancode;
  SDL_PushEvent(&event);
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s: median %.3f ms, 99th percentile %.3f ms, max %.3f ms (%zu presses)\n", what,
              ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace estirpe;
  const int presses = std::max(10, argc > 1 ? std::atoi(argv[1]) : 200);
  host::sdl::SdlOptions options;
  options.mute = true;
  host::sdl::SdlHost sdl(options);
  WatchingHost host(sdl);
  platform::Machine machine(host, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);
  shell::Startup(program);
  machine.Video().SetGraphicsMode();
  machine.Video().SetPalette(1);
  machine.Random().Script(std::deque<double>(10'000'000, 0.0));  // nothing comes onto the field
  game::SetUpGame(program);

  std::vector<Clock::time_point> pushed(static_cast<std::size_t>(presses));
  std::atomic<bool> done{false};
  std::jthread typist([&] {
    std::mt19937 random(1);
    for (auto& at : pushed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60 + random() % 90));
      at = Clock::now();
      Push(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Push(false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    done = true;
  });
  std::vector<Clock::time_point> frameStarts;
  while (!done) {
    frameStarts.push_back(Clock::now());
    if (game::PlayFrame(program)) game::SetUpGame(program);
  }
  typist.join();

  if (host.delivered.size() != pushed.size()) {
    std::fprintf(stderr, "%zu presses pushed, %zu delivered\n", pushed.size(),
                 host.delivered.size());
    return 1;
  }
  std::vector<double> toTable;
  std::vector<double> toFrame;
  for (std::size_t i = 0; i < pushed.size(); ++i) {
    toTable.push_back(Ms(host.delivered[i] - pushed[i]));
    const auto next = std::lower_bound(frameStarts.begin(), frameStarts.end(), host.delivered[i]);
    if (next != frameStarts.end()) toFrame.push_back(Ms(*next - pushed[i]));
  }
  Report("key event to key-table byte", toTable);
  Report("key event to the frame that reads it", toFrame);
  std::printf("one timer tick: %.3f ms\n", 1000.0 / platform::Machine::kTicksPerSecond);
  return 0;
}
