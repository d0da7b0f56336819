#pragma once
// Encodes pictures and sound into a video file: H.264 and AAC in MP4, VP9 and Opus in WebM,
// through FFmpeg's libraries when the build has them. Pictures come at a steady rate, each
// frame numbered from the video's start; the sound as samples at kSampleRate, one channel.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/Host.h"
#include "host/files/OutputFile.h"
#include "host/video/VideoShape.h"
#include "host/video/YuvPicture.h"

namespace estirpe::host::video {

enum class Container { kMp4, kWebm };

// By the name's ending, in any letter case: ".mp4" or ".webm"; nullopt for anything else.
std::optional<Container> ContainerOf(std::string_view fileName);

// A frame every `cycles / per` cycles of the PC's timer (1193182 a second): one a tick
// (18.2 a second), or 60 a second, as a display refreshes.
struct FramePeriod {
  Cycles cycles = kCyclesPerTick;
  Cycles per = 1;
};
inline constexpr FramePeriod kTickFrames{kCyclesPerTick, 1};
inline constexpr FramePeriod kDisplayFrames{kTimerHz, 60};

struct VideoSettings {
  Container container = Container::kMp4;
  VideoShape shape;
  FramePeriod period = kTickFrames;
  // FFmpeg's names of the encoders; empty: the container's usual ones (libx264 and aac,
  // libvpx-vp9 and libopus).
  std::string videoEncoder;
  std::string audioEncoder;
};

class VideoEncoder {
 public:
  static constexpr int kSampleRate = 48000;

  // Sets the encoders up and writes the file's header into `out`. Throws files::OutputError
  // naming `name` when the build has no FFmpeg, an encoder is missing, or nothing can be written.
  VideoEncoder(files::OutputFile& out, const std::string& name, const VideoSettings& settings);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The picture the next frames show.
  void SetPicture(const YuvPicture& picture);
  // Frame `index` (from 0, in increasing order) of the video, showing the picture set last.
  void AddFrame(std::int64_t index);
  // The next samples of the sound, -1..1.
  void AddSound(std::span<const float> samples);
  // Encodes what is left and writes the file's index; the caller then finishes `out`.
  void Finish();

 private:
  struct Codecs;
  std::unique_ptr<Codecs> codecs_;
};

}  // namespace estirpe::host::video
