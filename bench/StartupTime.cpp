// Start-up time of the SDL program: from the moment a process is started to the first title
// picture handed to the window. Starts itself again and again; each child runs the program's
// start-up and menu on the SDL back-end, says when the title went up, and ends. Reports the
// median and the range, and the child's peak memory (resident set).
//   estirpe_startup_time [RUNS]   (under xvfb-run, or with SDL_VIDEODRIVER=dummy)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/ForwardingHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"

namespace {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Ends the process at the first picture of the graphics screen, the title, once shown.
class TitleWatch : public estirpe::host::ForwardingHost {
 public:
  TitleWatch(estirpe::host::Host& inner, int fd) : ForwardingHost(inner), fd_(fd) {}
  void Present(const estirpe::host::Frame& frame) override {
    ForwardingHost::Present(frame);
    if (frame.width == 320) {
      const std::string at = std::to_string(MonotonicNs());
      if (write(fd_, at.data(), at.size()) < 0) _exit(3);
      _exit(0);
    }
  }

 private:
  int fd_;
};

int Child(int fd) {
  using namespace estirpe;
  host::sdl::SdlHost sdl;
  TitleWatch host(sdl, fd);
  platform::Machine machine(host, {ESTIRPE_BUILT_DATA, 1});
  shell::Program program(machine);
  shell::Run(program);
  return 1;  // the title never came
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--child") == 0) return Child(std::atoi(argv[2]));
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 11);
  std::vector<double> ms;
  long peakKb = 0;
  for (int i = 0; i < runs; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return 2;
    std::string fd = std::to_string(fds[1]);
    char child[] = "--child";
    char* args[] = {argv[0], child, fd.data(), nullptr};
    pid_t pid = 0;
    const std::int64_t start = MonotonicNs();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, args, environ) != 0) return 2;
    close(fds[1]);
    char buffer[32] = {};
    const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "run %d: no title picture\n", i + 1);
      return 1;
    }
    ms.push_back(static_cast<double>(std::atoll(buffer) - start) / 1e6);
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "process start to the title shown: median %.1f ms, range %.1f..%.1f ms (%d runs); "
      "peak resident %ld KB\n",
      sorted[sorted.size() / 2], sorted.front(), sorted.back(), runs, peakKb);
  return 0;
}
