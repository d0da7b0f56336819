#include "host/headless/HeadlessHost.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "host/headless/PngWriter.h"

namespace estirpe::host::headless {

HeadlessHost::HeadlessHost(std::vector<ScriptAction> script, SoundSink sound)
    : script_(std::move(script)), sound_(std::move(sound)) {}

std::optional<Event> HeadlessHost::PollEvent() {
  RunDueActions();
  if (events_.empty()) return std::nullopt;
  Event event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void HeadlessHost::WaitUntil(Cycles deadline) {
  RunDueActions();
  if (!events_.empty()) return;
  if (next_ >= script_.size() && now_ >= due_) throw ScriptFinished{};
  // Time moves on to the deadline, but never past the next action of the script.
  const Cycles limit = due_ > now_ ? std::min(deadline, due_) : deadline;
  now_ = std::max(now_, limit);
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
