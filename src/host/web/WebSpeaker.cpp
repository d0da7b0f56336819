#include "host/web/WebSpeaker.h"

#include <algorithm>

#include "host/sdl/StreamTimeline.h"
#include "host/web/Page.h"

namespace estirpe::host::web {

namespace {

// Without news the worklet still hears where the clock stands this often, so that its own
// count of samples, on the sound device's clock, does not drift from the page's.
constexpr Cycles kRepostEvery = kTimerHz / 4;
// This long after the last entry's sound the page may rest its audio until the next one. Far
// longer than the silences between a game's sounds: a browser that sees a page's sound stop
// and start redraws its window's audio indicator each time, which costs more than the rest
// saves.
constexpr Cycles kQuietAfter = 10 * kTimerHz;
// The worklet plays the stream this far behind the clock, and the browser's buffers to the
// device add some 60-80 ms at the latency the page asks for.
constexpr Cycles kPlayOutLatency = (sdl::StreamTimeline::kLatencyMs + 80) * kTimerHz / 1000;

Cycles EndOf(const SpeakerEntry& entry) {
  return (entry.startStep + entry.soundSteps + entry.silentSteps) * kCyclesPerStep;
}

}  // namespace

void WebSpeaker::Add(const SpeakerEntry& entry) {
  waiting_.push_back(entry);
  queuedEnd_ = std::max(queuedEnd_, (entry.startStep + entry.soundSteps) * kCyclesPerStep);
}

void WebSpeaker::Feed(Cycles now, bool frozen) {
  const int rate = page::AudioRate();
  if (rate == 0) {
    rate_ = 0;
    // Entries that are over by now will never be heard.
    while (!waiting_.empty() && EndOf(waiting_.front()) <= now) waiting_.pop_front();
    return;
  }
  // A PC that has stood still since the last look has faded its speaker out by now: the page
  // may rest its audio as in a silence.
  const bool quiet = now > queuedEnd_ + kQuietAfter || (frozen && frozen_);
  const bool news = !waiting_.empty() || rate != rate_ || frozen != frozen_ || quiet != quiet_;
  if (!news && now - lastPost_ < kRepostEvery) return;
  posting_.clear();
  for (const SpeakerEntry& entry : waiting_) {
    posting_.insert(posting_.end(), {static_cast<double>(entry.startStep), entry.frequency,
                                     static_cast<double>(entry.soundSteps),
                                     static_cast<double>(entry.silentSteps)});
  }
  waiting_.clear();
  page::PostSound(posting_, now * rate / kTimerHz, frozen, quiet);
  rate_ = rate;
  frozen_ = frozen;
  quiet_ = quiet;
  lastPost_ = now;
}

std::chrono::milliseconds WebSpeaker::PlayOutTime(Cycles now) const {
  if (rate_ == 0) return std::chrono::milliseconds(0);
  const Cycles left = queuedEnd_ + kPlayOutLatency - now;
  return std::chrono::milliseconds(std::max<Cycles>(0, left) * 1000 / kTimerHz);
}

}  // namespace estirpe::host::web
