#pragma once
// A scripted run in the page: the headless host on its virtual clock, which never sleeps, with
// the page given its thread back now and then so that it stays alive while the run goes on.

#include "host/Host.h"
#include "host/headless/HeadlessHost.h"

namespace estirpe::host::web {

class ScriptHost final : public Host {
 public:
  explicit ScriptHost(headless::HeadlessHost& inner) : inner_(inner) {}

  Cycles Wait(Cycles now, Cycles deadline) override;
  std::vector<Event> TakeEvents(Cycles now) override { return inner_.TakeEvents(now); }
  bool EventsPending() const override { return inner_.EventsPending(); }
  void Present(const Frame& frame) override { inner_.Present(frame); }
  bool ShowsFrames() const override { return inner_.ShowsFrames(); }
  void Sound(const SpeakerEntry& entry) override { inner_.Sound(entry); }

 private:
  headless::HeadlessHost& inner_;
  double lastYieldMs_ = 0;
};

}  // namespace estirpe::host::web
