#pragma once
// The emulated PC as the program sees it: memory, the CGA, the speaker, the keyboard, the
// timer, files and random numbers. The hardware moves on only inside these calls: every call
// that waits or polls first lets the host catch up (events in, picture out), so the program's
// busy loops see keys change and sound drain as they would with interrupts.
//
// The PC's clock is its own, the only time the program sees: a wait moves it to its deadline,
// a poll that finds nothing moves it by a fixed quantum, and nothing else moves it. The host
// only paces it. Input is taken in at the first look after the clock has moved, so a run is a
// function of its seed and the moments of its input events, whatever the host.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/Host.h"
#include "platform/Checksum.h"
#include "platform/DataFiles.h"
#include "platform/Keyboard.h"
#include "platform/Memory.h"
#include "platform/Music.h"
#include "platform/Random.h"
#include "platform/Speaker.h"
#include "platform/Video.h"

namespace estirpe::platform {

// The parts of the PC's state that a recording hashes one by one, to tell which part two runs
// differ in.
enum class MachinePart { kMemory, kVideo, kSpeaker, kKeys, kRandom };
inline constexpr int kMachineParts = 5;

struct MachineOptions {
  std::filesystem::path dataDirectory;
  std::uint64_t seed = 1;
};

class Machine {
 public:
  static constexpr double kTicksPerSecond = 18.20648193359375;
  // How long a poll that found nothing new sleeps: about a millisecond while things happen,
  // longer once nothing has happened for a while (a key arriving still ends the sleep at once,
  // and a turn of the blink too), so that a screen waiting for the player costs next to
  // nothing: a tenth of a second keeps a waiting screen well under 1% of a core.
  static constexpr host::Cycles kIdleCycles = host::kTimerHz / 1000;
  static constexpr host::Cycles kQuietIdleCycles = host::kTimerHz / 10;
  static constexpr host::Cycles kQuietAfterCycles = host::kTimerHz / 10;

  Machine(host::Host& host, MachineOptions options);

  host::Host& Host() { return host_; }
  Memory& Bank() { return bank_; }
  const Memory& Bank() const { return bank_; }
  platform::Video& Video() { return video_; }
  const platform::Video& Video() const { return video_; }
  platform::Keyboard& Keyboard() { return keyboard_; }
  platform::Random& Random() { return random_; }
  const DataFiles& Files() const { return files_; }

  // Time.
  host::Cycles Now() const { return now_; }
  std::int64_t TickCount() const { return now_ / host::kCyclesPerTick; }
  std::int64_t Step() const { return now_ / host::kCyclesPerStep; }
  // n seconds: that many changes of the tick count, to the nearest whole number.
  void Delay(double seconds);
  // Lets the host catch up; returns whether any key event came in.
  bool Sync();
  // Sync, and sleep a moment when nothing new came in: for the program's polling loops.
  void Poll();

  // Sound.
  void Tone(double frequency, double ticks);
  void Play(std::string_view music);
  int QueuedNotes();

  // Keys typed into the BIOS buffer.
  std::string ReadKey();
  std::string LineInput(std::string_view prompt);
  // Whether a line input is taking typed keys now: for a host that offers its own keyboard.
  bool ReadingLine() const { return readingLine_; }

  // Colour-select register, port 0x3D9.
  std::uint8_t ReadColorSelect() const { return video_.ColorSelect(); }
  void WriteColorSelect(std::uint8_t value) { video_.SetColorSelect(value); }

  double Rnd() { return random_.Next(); }

  // The picture as it shows now.
  host::Frame Snapshot() const;
  bool BlinkVisible() const;

  // Folds the whole state of the PC into `hash`: memory, video, speaker, keyboard, random
  // numbers. Two runs that agree here have the same hardware in the same state.
  void HashState(Checksum& hash) const;
  // Folds one part of it into `hash` (the clock, which a replay compares at equal moments, is
  // in none).
  void HashPart(MachinePart part, Checksum& hash) const;

 private:
  void Present();
  // Sleeps as long as a poll that found nothing new should.
  void Idle();
  std::int64_t BlinkPhase() const;
  // Lets time run in the host until `deadline`, or until an event or a turn of the blink.
  void SleepUntil(host::Cycles deadline);
  // Lets the hardware run until the clock reaches `deadline`.
  void WaitFor(host::Cycles deadline);
  void QueueEntry(double frequency, std::int32_t soundSteps, std::int32_t silentSteps);

  host::Host& host_;
  DataFiles files_;
  Memory bank_;
  platform::Video video_;
  platform::Keyboard keyboard_{bank_};
  Speaker speaker_;
  MusicState music_;
  platform::Random random_;
  host::Cycles now_ = 0;
  bool inputDue_ = true;           // the clock has moved since input was last taken in
  host::Cycles lastActivity_ = 0;  // when a key last came in or a timed wait ended
  bool presentedBlink_ = true;
  bool presentedOnce_ = false;
  bool readingLine_ = false;
};

}  // namespace estirpe::platform
