/*
 * Runs a script against the emulated clock. TakeEvents performs the actions due at the given time,
 * which queue input or write files at once, and hands over the queued events. Wait caps the
 * caller's deadline at the next due time, so both share due_ and the cursor's place in the script.
 */
#include "host/headless/HeadlessHost.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/files/Names.h"
#include "host/files/OutputFile.h"
#include "host/files/Printable.h"
#include "host/headless/PngWriter.h"
#include "host/process/StopSignals.h"

namespace estirpe::host::headless {

HeadlessHost::HeadlessHost(Script script, SoundSink sound, bool endWithScript)
    : script_(std::move(script)), endWithScript_(endWithScript), sound_(std::move(sound)) {}

std::vector<Event> HeadlessHost::TakeEvents(Cycles now) {
  now_ = now;
  RunDueActions();
  return std::exchange(events_, {});
}

Cycles HeadlessHost::Wait(Cycles now, Cycles deadline) {
  process::ThrowIfInterrupted();
  now_ = now;
  // A closing wait still runs its full length, as the end counts only once due_ is reached.
  if (endWithScript_ && next_.AtEnd() && now_ >= due_) throw ScriptFinished{};
  // With now 100, due_ 250 and deadline 400 this gives 250.
  return due_ > now_ ? std::min(deadline, due_) : deadline;
}

void HeadlessHost::RunDueActions() {
  pending_ = false;
  while (now_ >= due_) {
    // Checked before Next(), which would otherwise consume an action that is then lost. The flag
    // may be set with no event left; the next call then returns none.
    if (events_.size() == kMostEventsAtOnce) {
      pending_ = true;
      break;
    }
    const std::optional<ScriptAction> action = next_.Next();
    if (!action) break;
    Perform(*action);
  }
}

void HeadlessHost::Output(const ScriptAction& action, std::string_view bytes, bool append) const {
  try {
    files::WriteFile(
        files::PathOf(action.argument), bytes,
        append ? files::OutputFile::Start::kAfterOldContents : files::OutputFile::Start::kEmpty);
  } catch (const files::OutputError& error) {
    throw files::OutputError(files::Printable(script_.Name()) + ":" + std::to_string(action.line) +
                             ": " + error.what());
  }
}

void HeadlessHost::Perform(const ScriptAction& action) {
  switch (action.kind) {
    case ScriptAction::Kind::kWait:
      // Counted from now_, not the old due_: a 50-cycle wait reached at 130 ends at 180.
      due_ = now_ + action.cycles;
      break;
    case ScriptAction::Kind::kKey:
      events_.emplace_back(KeyEvent{action.scanCode, action.down});
      break;
    case ScriptAction::Kind::kText:
      events_.emplace_back(TextEvent{action.argument});
      break;
    case ScriptAction::Kind::kShot:
      if (inspector_ != nullptr) Output(action, EncodePng(inspector_->Snapshot()), false);
      break;
    case ScriptAction::Kind::kScreenText:
      // The "--" line separates successive screens in the one file.
      if (inspector_ != nullptr) Output(action, inspector_->ScreenText() + "--\n", true);
      break;
    case ScriptAction::Kind::kState:
      if (inspector_ != nullptr) Output(action, inspector_->StateJson() + "\n", false);
      break;
    case ScriptAction::Kind::kType:  // spelt out by the cursor
      break;
  }
}

}  // namespace estirpe::host::headless
