#include "host/web/ScriptHost.h"

#include "host/web/Page.h"

namespace estirpe::host::web {

namespace {

// Long enough that yielding costs nothing measurable, short enough that the page answers.
constexpr double kYieldEveryMs = 50;

}  // namespace

std::optional<Event> ScriptHost::PollEvent() {
  MaybeYield();
  return inner_.PollEvent();
}

void ScriptHost::WaitUntil(Cycles deadline) {
  MaybeYield();
  inner_.WaitUntil(deadline);
}

void ScriptHost::MaybeYield() {
  const double now = page::NowMs();
  if (now - lastYieldMs_ < kYieldEveryMs) return;
  page::Sleep(0);
  lastYieldMs_ = page::NowMs();
}

}  // namespace estirpe::host::web
