#include "host/headless/HeadlessHost.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "host/headless/PngWriter.h"

namespace estirpe::host::headless {

HeadlessHost::HeadlessHost(std::vector<ScriptAction> script, SoundSink sound, bool endWithScript)
    : script_(std::move(script)), endWithScript_(endWithScript), sound_(std::move(sound)) {}

std::vector<Event> HeadlessHost::TakeEvents(Cycles now) {
  now_ = now;
  RunDueActions();
  return std::exchange(events_, {});
}

Cycles HeadlessHost::Wait(Cycles now, Cycles deadline) {
  now_ = now;
  if (endWithScript_ && next_ >= script_.size() && now_ >= due_) throw ScriptFinished{};
  return due_ > now_ ? std::min(deadline, due_) : deadline;
}

void HeadlessHost::RunDueActions() {
  while (next_ < script_.size() && now_ >= due_) Perform(script_[next_++]);
}

void HeadlessHost::Perform(const ScriptAction& action) {
  const auto output = [&](std::ios::openmode mode) {
    std::ofstream file(action.argument, mode);
    if (!file) {
      throw std::runtime_error("script line " + std::to_string(action.line) + ": cannot write " +
                               action.argument);
    }
    return file;
  };
  switch (action.kind) {
    case ScriptAction::Kind::kWait:
      due_ = now_ + action.cycles;
      break;
    case ScriptAction::Kind::kKey:
      events_.emplace_back(KeyEvent{action.scanCode, action.down});
      break;
    case ScriptAction::Kind::kText:
      events_.emplace_back(TextEvent{action.argument});
      break;
    case ScriptAction::Kind::kShot:
      if (inspector_ != nullptr) WritePng(action.argument, inspector_->Snapshot());
      break;
    case ScriptAction::Kind::kScreenText:
      if (inspector_ != nullptr) output(std::ios::app) << inspector_->ScreenText() << "--\n";
      break;
    case ScriptAction::Kind::kState:
      if (inspector_ != nullptr) output(std::ios::trunc) << inspector_->StateJson() << '\n';
      break;
  }
}

}  // namespace estirpe::host::headless
