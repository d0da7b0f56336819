#pragma once
// The host for tests and scripted runs: a virtual clock that moves only when the program
// waits or polls, and a script that presses keys and writes pictures, text and state.

#include <deque>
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

  explicit HeadlessHost(Script script, SoundSink sound = {});
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void SetInspector(Inspector* inspector) { inspector_ = inspector; }

  Cycles Now() override { return now_; }
  std::optional<Event> PollEvent() override;
  void WaitUntil(Cycles deadline) override;
  void Present(const Frame&) override {}
  // Pictures are taken by the script's shots, from the machine itself.
  bool ShowsFrames() const override { return false; }
  void Sound(const SpeakerEntry& entry) override {
    if (sound_) sound_(entry);
  }

 private:
  void RunDueActions();
  void Perform(const ScriptAction& action);
  // Writes one file of the script; a failure names the script's line.
  void Output(const ScriptAction& action, std::string_view bytes, bool append) const;

  Script script_;
  ScriptCursor next_{script_};
  Cycles due_ = 0;  // when the next action may run
  Cycles now_ = 0;
  std::deque<Event> events_;
  Inspector* inspector_ = nullptr;
  SoundSink sound_;
};

}  // namespace estirpe::host::headless
