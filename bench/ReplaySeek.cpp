// How long a seek in a watched replay takes against the game's length. Going back is the run
// started over and run on unseen to the moment asked for; going forward, the run on from where
// it stands: either is at most a run from the start to the target, timed here to the end and to
// the middle, as the viewer does it, with a back-end that shows nothing and never sleeps.
//   estirpe_replay_seek RECORDING [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "host/record/ReplayHost.h"
#include "host/record/ViewerHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "shell/StateChecksum.h"

namespace {

using estirpe::host::Cycles;
namespace host = estirpe::host;
namespace platform = estirpe::platform;
namespace shell = estirpe::shell;

// Every wait runs out at once; the viewer's own clock stands still meanwhile.
class Nowhere : public host::Host {
 public:
  Cycles Wait(Cycles /*now*/, Cycles deadline) override { return deadline; }
  std::vector<host::Event> TakeEvents(Cycles /*now*/) override { return {}; }
  void Present(const host::Frame& /*frame*/) override {}
  void Sound(const host::SpeakerEntry& /*entry*/) override {}
};

struct Arrived {};

// Above the replay: ends the run as soon as the viewer is where it was sent.
class Arrival : public host::ForwardingHost {
 public:
  Arrival(host::Host& inner, const host::record::ViewerHost& viewer)
      : ForwardingHost(inner), viewer_(viewer) {}
  std::vector<host::Event> TakeEvents(Cycles now) override {
    if (!viewer_.SeekTarget()) throw Arrived{};
    return Inner().TakeEvents(now);
  }

 private:
  const host::record::ViewerHost& viewer_;
};

// Seconds from the start over to the arrival at `target`.
double Seek(const host::record::Recording& recording, Cycles target) {
  Nowhere nowhere;
  host::record::ViewerHost viewer(nowhere, recording.length);
  const auto start = std::chrono::steady_clock::now();
  viewer.StartOver(target);
  const shell::Program* current = nullptr;
  host::record::ReplayHost replay(viewer, recording,
                                  [&] { return shell::StateChecksum(*current); });
  Arrival arrival(replay, viewer);
  platform::Machine machine(arrival, {ESTIRPE_BUILT_DATA, recording.header.seed});
  shell::Program program(machine);
  current = &program;
  try {
    shell::Run(program);
  } catch (const Arrived&) {
  } catch (const host::record::ReplayEnded&) {
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: estirpe_replay_seek RECORDING [RUNS]\n");
    return 2;
  }
  try {
    const auto recording =
        host::record::ReadRecording(host::inputs::Rereadable::Open(argv[1], argv[1]), argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> end;
    std::vector<double> middle;
    for (int i = 0; i < runs; ++i) {
      end.push_back(Seek(recording, recording.length));
      middle.push_back(Seek(recording, recording.length / 2));
    }
    std::printf(
        "%s: %.1f min of play; a seek to the end %.3f s, to the middle %.3f s (median of %d)\n",
        argv[1], static_cast<double>(recording.length) / host::kTimerHz / 60, Median(end),
        Median(middle), runs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "estirpe_replay_seek: %s\n", error.what());
    return 1;
  }
}
