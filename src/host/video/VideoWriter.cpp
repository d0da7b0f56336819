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
      nextSample_(firstSample_) {
  held_.width = 320;
  held_.height = 200;
  held_.pixels.assign(std::size_t{320} * 200, 0);
}

void VideoWriter::Fail() {
  finished_ = true;
}

Cycles VideoWriter::FrameMoment(std::int64_t index) const {
  return clip_.from + index * settings_.period.cycles / settings_.period.per;
}

void VideoWriter::FramesUntil(Cycles until) {
  while (FrameMoment(nextFrame_) < until) {
    if (heldChanged_) {
      ScaleInto(held_, settings_.shape, picture_);
      encoder_.SetPicture(picture_);
      heldChanged_ = false;
    }
    encoder_.AddFrame(nextFrame_++);
  }
}

void VideoWriter::Picture(const Frame& frame, Cycles at) {
  if (!Wants(at)) return;
  try {
    FramesUntil(at);
    // Into the same memory each time: no new allocation for each picture.
    held_.width = frame.width;
    held_.height = frame.height;
    held_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    heldChanged_ = true;
  } catch (...) {
    Fail();
    throw;
  }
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
      const auto count =
          static_cast<std::size_t>(std::min(until - nextSample_, kMostSamplesAtOnce));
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
    // At least one frame, for a clip shorter than one.
    FramesUntil(std::max(end, FrameMoment(0) + 1));
    finished_ = true;
    encoder_.Finish();
    out_.Finish();
  } catch (...) {
    Fail();
    throw;
  }
}

}  // namespace estirpe::host::video
