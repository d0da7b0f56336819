#include "host/web/ScriptHost.h"

#include "host/web/Page.h"

namespace estirpe::host::web {

namespace {

// Long enough that yielding costs nothing measurable, short enough that the page answers.
constexpr double kYieldEveryMs = 50;

}  // namespace

Cycles ScriptHost::Wait(Cycles now, Cycles deadline) {
  if (page::NowMs() - lastYieldMs_ >= kYieldEveryMs) {
    page::Sleep(0);
    lastYieldMs_ = page::NowMs();
  }
  return inner_.Wait(now, deadline);
}

}  // namespace estirpe::host::web
