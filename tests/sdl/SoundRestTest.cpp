// The sound device lets go in a long silence and comes back for the next sound, and changes
// size while music plays: every stream a device plays must begin and end in silence, or the
// speaker clicks where it starts or stops. SDL's disk driver writes what each device is given
// into a named pipe, which the test reads device by device: each device opens and closes the
// pipe once (a device opened at once after another, as when music changes the block size, may
// find the pipe still open and join the stream before it; one that comes back after a rest never
// does). The player acts on the program's state: the menu's music for a while, then the
// key redefinition screen, a long silence there, and a key, which beeps.

#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/ForwardingHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "shell/Program.h"
#include "support/Platform.h"
#include "support/StagedPlayer.h"
#include "support/TempPath.h"
#include "support/WaitKinds.h"

namespace estirpe {
namespace {

// The synth's loudest is 0.2, and its fades rise by under 0.004 a sample; a note cut or begun
// in its middle jumps by ten times that.
constexpr float kSteepestFade = 0.01F;
constexpr std::size_t kEdge = 32;

// Where the last entry queued to the speaker is over.
class SoundWatch : public host::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  void Sound(const host::SpeakerEntry& entry) override {
    endStep = std::max(endStep, entry.startStep + entry.soundSteps + entry.silentSteps);
    ForwardingHost::Sound(entry);
  }
  std::int64_t endStep = 0;
};

// Every device's stream, in order, read from the pipe the disk driver writes.
class PipeReader {
 public:
  explicit PipeReader(std::filesystem::path pipe)
      : pipe_(std::move(pipe)), thread_([this] { Read(); }) {}
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader() { Stop(); }

  // Once every device is closed.
  std::vector<std::vector<float>> Streams() {
    Stop();
    return streams_;
  }

 private:
  void Stop() {
    done_ = true;
    // The reader waits in open() for the next device: a writer that writes nothing lets it
    // see that it is done. Between two opens it is not waiting yet, so look until it is gone.
    while (!finished_) {
      const int fd = open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (thread_.joinable()) thread_.join();
  }

  void Read() {
    while (!done_) {
      const int fd = open(pipe_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      std::vector<char> bytes;
      char buffer[8192];
      for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + got);
      }
      close(fd);
      if (bytes.empty()) continue;
      std::vector<float> samples(bytes.size() / sizeof(float));
      std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
      streams_.push_back(std::move(samples));
    }
    finished_ = true;
  }

  std::filesystem::path pipe_;
  std::atomic<bool> done_ = false;
  std::atomic<bool> finished_ = false;
  std::vector<std::vector<float>> streams_;
  std::jthread thread_;
};

float Loudest(const std::vector<float>& stream) {
  float loudest = 0.0F;
  for (const float sample : stream) loudest = std::max(loudest, std::fabs(sample));
  return loudest;
}

// The largest change from one sample to the next over the first and the last `kEdge` samples of
// a stream, the silence before and after it counted as zeros.
float SteepestEdge(const std::vector<float>& stream) {
  float steepest = 0.0F;
  float before = 0.0F;
  for (std::size_t i = 0; i < kEdge; ++i) {
    steepest = std::max(steepest, std::fabs(stream[i] - before));
    before = stream[i];
  }
  float after = 0.0F;
  for (std::size_t i = stream.size(); i-- > stream.size() - kEdge;) {
    steepest = std::max(steepest, std::fabs(stream[i] - after));
    after = stream[i];
  }
  return steepest;
}

TEST(SoundRest, EveryDeviceStartsAndEndsInSilenceAndTheOneAfterARestPlaysTheNextSound) {
  const std::filesystem::path pipe = testing::TempPath("sound-rest-stream");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  testing::SetEnvironment("SDL_VIDEODRIVER", "dummy");
  testing::SetEnvironment("SDL_AUDIODRIVER", "disk");
  testing::SetEnvironment("SDL_DISKAUDIOFILE", pipe.string());
  PipeReader reader(pipe);

  {
    host::sdl::SdlOptions options;
    options.scale = 1;
    host::sdl::SdlHost sdl(options);
    SoundWatch watch(sdl);
    const auto redefine = testing::On(shell::Screen::kRedefine);
    const auto silent = [&watch, redefine](const shell::Program& program) {
      return redefine(program) && program.machine.Step() >= watch.endStep;
    };
    // The music long enough for the relaxed device; then, on the key screen, a silence well
    // past the rest (80 ticks, 4.4 s), a key and its beep, and the window closed after it.
    testing::StagedPlayer player(
        watch,
        {testing::Press(SDL_SCANCODE_2, testing::MenuPlaying, 60),
         testing::Release(SDL_SCANCODE_2, redefine), testing::Press(SDL_SCANCODE_Q, silent, 80),
         testing::Release(SDL_SCANCODE_Q, redefine, 2), testing::Close(silent, 10)});
    platform::Machine machine(player, {ESTIRPE_BUILT_DATA, 1});
    shell::Program program(machine);
    player.program = &program;
    EXPECT_THROW(shell::Run(program), host::WindowClosed);
    ASSERT_TRUE(player.Done());
  }

  const std::vector<std::vector<float>> streams = reader.Streams();
  std::filesystem::remove(pipe);
  ASSERT_GE(streams.size(), 2u) << "the device never rested";
  for (std::size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE("device " + std::to_string(i + 1) + " of " + std::to_string(streams.size()));
    const std::vector<float>& stream = streams[i];
    ASSERT_GT(stream.size(), 2 * kEdge);
    EXPECT_LT(SteepestEdge(stream), kSteepestFade) << "a click where it starts or stops";
  }
  // The menu's music was played, and the beep by the device opened after the rest, whole: that
  // device began in the silence before it.
  EXPECT_TRUE(std::any_of(streams.begin(), streams.end() - 1, [](const std::vector<float>& stream) {
    return Loudest(stream) > 0.05F;
  }));
  const std::vector<float>& back = streams.back();
  EXPECT_GT(Loudest(back), 0.05F);
  EXPECT_EQ(Loudest({back.begin(), back.begin() + kEdge}), 0.0F) << "the beep's start was lost";
}

}  // namespace
}  // namespace estirpe
