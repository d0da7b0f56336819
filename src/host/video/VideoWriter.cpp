#include "host/video/VideoWriter.h"

#include <algorithm>
#include <utility>

namespace estirpe::host::video {

namespace {

constexpr std::int64_t kMostSamplesAtOnce = 4800;

}  // namespace

VideoWriter::VideoWriter(const std::filesystem::path& path, const std::string& name,
                         const VideoSettings& settings, Clip clip)
    : name_(name),
      settings_(settings),
      clip_(clip),
      out_(path),
      encoder_(out_, name, settings),
      firstSample_(synth_.SampleAtStep(clip.from / kCyclesPerStep)),
      nextSample_(firstSample_) {}

void VideoWriter::Fail() {
  finished_ = true;
}

void VideoWriter::Picture(const Frame& frame, Cycles at) {
  if (!Wants(at)) return;
  at = std::max(at, clip_.from);
  try {
    if (holding_ && heldAt_ < at) Flush(at);
    // Into the same memory each time: no new allocation for each picture.
    held_.width = frame.width;
    held_.height = frame.height;
    held_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    holding_ = true;
    heldAt_ = at;
  } catch (...) {
    Fail();
    throw;
  }
}

void VideoWriter::Flush(Cycles until) {
  ScaleInto(held_, settings_.shape, picture_);
  encoder_.AddPicture(picture_, heldAt_ - clip_.from, until - heldAt_);
  holding_ = false;
}

void VideoWriter::Sound(const SpeakerEntry& entry) {
  if (finished_) return;
  // An entry over before the clip starts is never heard in it.
  const std::int64_t end = entry.startStep + entry.soundSteps + entry.silentSteps;
  if (end * kCyclesPerStep <= clip_.from) return;
  synth_.Add(entry);
}

void VideoWriter::Advance(Cycles now) {
  if (finished_) return;
  if (clip_.to) now = std::min(now, *clip_.to);
  // An entry queued now may start at the beginning of the current step, not before.
  const std::int64_t until = synth_.SampleAtStep(now / kCyclesPerStep);
  try {
    while (nextSample_ < until) {
      const auto count = static_cast<std::size_t>(std::min(until - nextSample_, kMostSamplesAtOnce));
      block_.resize(count);
      synth_.Render(nextSample_, block_);
      encoder_.AddSound(block_);
      nextSample_ += static_cast<std::int64_t>(count);
    }
  } catch (...) {
    Fail();
    throw;
  }
}

void VideoWriter::Finish(Cycles end) {
  if (finished_) return;
  if (clip_.to) end = std::min(end, *clip_.to);
  end = std::max(end, clip_.from);
  try {
    Advance(end);
    if (holding_) Flush(std::max(end, heldAt_ + 1));
    finished_ = true;
    encoder_.Finish();
    out_.Finish();
  } catch (...) {
    Fail();
    throw;
  }
}

}  // namespace estirpe::host::video
