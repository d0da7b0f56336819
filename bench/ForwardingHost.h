#pragma once
// A host that passes every call on to another, for measurements that watch what goes through:
// override the calls to watch and call the base class's.

#include "host/Host.h"

namespace estirpe::bench {

class ForwardingHost : public host::Host {
 public:
  explicit ForwardingHost(host::Host& inner) : inner_(inner) {}

  host::Cycles Wait(host::Cycles now, host::Cycles deadline) override {
    return inner_.Wait(now, deadline);
  }
  std::vector<host::Event> TakeEvents(host::Cycles now) override { return inner_.TakeEvents(now); }
  void Present(const host::Frame& frame) override { inner_.Present(frame); }
  bool ShowsFrames() const override { return inner_.ShowsFrames(); }
  void Sound(const host::SpeakerEntry& entry) override { inner_.Sound(entry); }

 private:
  host::Host& inner_;
};

}  // namespace estirpe::bench
