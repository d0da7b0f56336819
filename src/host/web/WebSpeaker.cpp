#include "host/web/WebSpeaker.h"

#include <algorithm>

#include "host/web/Page.h"

namespace estirpe::host::web {

namespace {

// Blocks are posted at least this long, so that a message does not go for a handful of
// samples, and at most this long, so that the buffer stays small.
constexpr std::int64_t kMinBlock = 128;
constexpr std::int64_t kMaxBlock = 4096;

std::int64_t EndStep(const SpeakerEntry& entry) {
  return entry.startStep + entry.soundSteps + entry.silentSteps;
}

}  // namespace

void WebSpeaker::Add(const SpeakerEntry& entry) {
  if (playing_) {
    synth_->Add(entry);
  } else {
    waiting_.push_back(entry);
  }
}

void WebSpeaker::Feed(Cycles now) {
  const int rate = page::AudioRate();
  if (rate == 0) {
    playing_ = false;
    // Entries that are over by now will never be heard.
    const std::int64_t step = now / kCyclesPerStep;
    while (!waiting_.empty() && EndStep(waiting_.front()) <= step) waiting_.pop_front();
    return;
  }
  const std::int64_t target = now * rate / kTimerHz;
  if (!playing_) {
    if (!synth_ || rate != rate_) synth_ = std::make_unique<audio::SpeakerSynth>(rate);
    rate_ = rate;
    for (const SpeakerEntry& entry : waiting_) synth_->Add(entry);
    waiting_.clear();
    next_ = target;
    playing_ = true;
    return;
  }
  while (target - next_ >= kMinBlock) {
    block_.resize(static_cast<std::size_t>(std::min(target - next_, kMaxBlock)));
    synth_->Render(next_, block_);
    page::PlayAudio(block_);
    next_ += static_cast<std::int64_t>(block_.size());
  }
}

}  // namespace estirpe::host::web
