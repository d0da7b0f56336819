#pragma once
// The host for tests and scripted runs: the emulated clock runs as fast as the program lets it,
// never sleeping, and a script presses keys and writes pictures, text and state at its moments.

#include <cstddef>
#include <functional>
#include <vector>

#include "host/Host.h"
#include "host/headless/Inspector.h"
#include "host/headless/Script.h"

namespace estirpe::host::headless {

// Thrown from a host call once the script has run out.
struct ScriptFinished {};

class HeadlessHost : public Host {
 public:
  using SoundSink = std::function<void(const SpeakerEntry&)>;

  // `endWithScript`: the run ends (ScriptFinished) once the script has run out; otherwise
  // time goes on without it, for a replay that the script only looks at.
  explicit HeadlessHost(Script script, SoundSink sound = {}, bool endWithScript = true);
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void SetInspector(Inspector* inspector) { inspector_ = inspector; }

  // Time moves on to the deadline, but never past the script's next action.
  // Throws Interrupted once a signal has asked the program to stop.
  Cycles Wait(Cycles now, Cycles deadline) override;
  // The events of the script's actions now due, at most kMostEventsAtOnce at a time: the rest,
  // and the actions after them, at once after (EventsPending).
  std::vector<Event> TakeEvents(Cycles now) override;
  bool EventsPending() const override { return pending_; }
  void Present(const Frame&) override {}
  // Pictures are taken by the script's shots, from the machine itself.
  bool ShowsFrames() const override { return false; }
  void Sound(const SpeakerEntry& entry) override {
    if (sound_) sound_(entry);
  }

 private:
  // So that a script with any number of keys at one moment costs no more memory than a few.
  static constexpr std::size_t kMostEventsAtOnce = 1024;

  void RunDueActions();
  void Perform(const ScriptAction& action);
  // Writes one file of the script; a failure names the script's line.
  void Output(const ScriptAction& action, std::string_view bytes, bool append) const;

  Script script_;
  ScriptCursor next_{script_};
  bool endWithScript_;
  Cycles due_ = 0;  // when the next action may run
  Cycles now_ = 0;
  std::vector<Event> events_;
  bool pending_ = false;  // more actions are due at this moment
  Inspector* inspector_ = nullptr;
  SoundSink sound_;
};

}  // namespace estirpe::host::headless
