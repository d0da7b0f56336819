#include "app/VideoOutput.h"

#include <charconv>
#include <string>
#include <vector>

#include "app/RunFiles.h"
#include "host/files/Names.h"
#include "host/files/Printable.h"
#include "host/video/VideoEncoder.h"
#include "host/video/VideoShape.h"

namespace estirpe::app {

namespace {

std::optional<std::int64_t> Digits(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty() || text.size() > 13) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string TickText(std::int64_t tick) {
  return "tick " + std::to_string(tick);
}

}  // namespace

std::optional<std::int64_t> ParseClipTick(std::string_view text) {
  if (text.find(':') == std::string_view::npos) {
    const auto tick = Digits(text);
    if (!tick || *tick > static_cast<std::int64_t>(kMostTakeOverTick)) return std::nullopt;
    return tick;
  }
  // [h:]m:ss[.fraction], the seconds in two digits.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() > 3) return std::nullopt;
  std::string_view seconds = parts.back();
  std::string_view fraction;
  if (const std::size_t dot = seconds.find('.'); dot != std::string_view::npos) {
    fraction = seconds.substr(dot + 1);
    seconds = seconds.substr(0, dot);
    if (fraction.empty() || fraction.size() > 3) return std::nullopt;
  }
  if (seconds.size() != 2) return std::nullopt;
  std::int64_t total = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto part = Digits(parts[i]);
    if (!part || (i > 0 && (parts[i].size() != 2 || *part > 59))) return std::nullopt;
    total = total * 60 + *part;
    if (total > kMostClipSeconds) return std::nullopt;
  }
  const auto whole = Digits(seconds);
  if (!whole || *whole > 59) return std::nullopt;
  std::int64_t milliseconds = (total * 60 + *whole) * 1000;
  if (!fraction.empty()) {
    const auto part = Digits(fraction);
    if (!part) return std::nullopt;
    std::int64_t scaled = *part;
    for (std::size_t i = fraction.size(); i < 3; ++i) scaled *= 10;
    milliseconds += scaled;
  }
  if (milliseconds > kMostClipSeconds * 1000) return std::nullopt;
  // The first tick at or after that time.
  const std::int64_t per = host::kCyclesPerTick * 1000;
  return (milliseconds * host::kTimerHz + per - 1) / per;
}

VideoOutput VideoOutput::Open(const Options& options, std::optional<std::int64_t> lastTick) {
  VideoOutput video;
  if (options.videoFile.empty()) return video;
  const std::optional<host::video::Container> container =
      host::video::ContainerOf(options.videoFile);
  if (!container) {
    throw UsageError("--video: " + host::files::Printable(options.videoFile) +
                     " does not end in .mp4 or .webm");
  }
  host::video::Clip clip;
  const std::int64_t from = options.fromTick.value_or(0);
  if (lastTick && from > *lastTick) {
    throw UsageError("--from: " + TickText(from) + " is past the end of " +
                     host::files::Printable(options.replayFile) + " (" + TickText(*lastTick) + ")");
  }
  if (options.toTick && *options.toTick <= from) {
    throw UsageError("--to: " + TickText(*options.toTick) + " is not after --from's " +
                     TickText(from));
  }
  clip.from = from * host::kCyclesPerTick;
  if (options.toTick) clip.to = *options.toTick * host::kCyclesPerTick;
  host::video::VideoSettings settings;
  settings.container = *container;
  settings.shape = host::video::ShapeFor(options.videoScale != 0 ? options.videoScale
                                                                 : host::video::kDefaultVideoScale);
  if (options.videoAtDisplayRate) settings.period = host::video::kDisplayFrames;
  video.writer_ = std::make_unique<host::video::VideoWriter>(host::files::PathOf(options.videoFile),
                                                             options.videoFile, settings, clip);
  return video;
}

host::Host& VideoOutput::Around(host::Host& hosts) {
  if (!writer_) return hosts;
  host_ = std::make_unique<host::video::VideoHost>(hosts, *writer_);
  return *host_;
}

void VideoOutput::Finish(host::Cycles end) {
  if (writer_) writer_->Finish(end);
}

}  // namespace estirpe::app
