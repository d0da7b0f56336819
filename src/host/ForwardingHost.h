#pragma once
// A host that passes every call on to another: the base of hosts that wrap a back-end to watch
// or change what goes through (recording, replay, measurements). Override the calls to change.

#include "host/Host.h"

namespace estirpe::host {

class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(Host& inner) : inner_(inner) {}

  Cycles Wait(Cycles now, Cycles deadline) override { return inner_.Wait(now, deadline); }
  std::vector<Event> TakeEvents(Cycles now) override { return inner_.TakeEvents(now); }
  bool EventsPending() const override { return inner_.EventsPending(); }
  void Present(const Frame& frame) override { inner_.Present(frame); }
  bool ShowsFrames() const override { return inner_.ShowsFrames(); }
  void Sound(const SpeakerEntry& entry) override { inner_.Sound(entry); }
  void PlayOut() override { inner_.PlayOut(); }
  void ShowStatus(const std::string& line) override { inner_.ShowStatus(line); }
  bool WantsLook() const override { return inner_.WantsLook(); }
  std::bitset<128> KeysHeld() const override { return inner_.KeysHeld(); }

 protected:
  Host& Inner() { return inner_; }
  const Host& Inner() const { return inner_; }

 private:
  Host& inner_;
};

}  // namespace estirpe::host
