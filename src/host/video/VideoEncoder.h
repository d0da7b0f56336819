#pragma once
// Encodes pictures and sound into a video file: H.264 and AAC in MP4, VP9 and Opus in WebM,
// through FFmpeg's libraries when the build has them. Time is the PC's own: a picture's moment
// is counted in cycles of its timer (1193182 a second), so every moment stays exact, and the
// sound comes as samples at SampleRate(), one channel.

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

struct VideoSettings {
  Container container = Container::kMp4;
  VideoShape shape;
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

  // A picture shown from `at` (cycles from the video's start) for `duration` cycles; moments
  // come in increasing order.
  void AddPicture(const YuvPicture& picture, Cycles at, Cycles duration);
  // The next samples of the sound, -1..1.
  void AddSound(std::span<const float> samples);
  // Encodes what is left and writes the file's index; the caller then finishes `out`.
  void Finish();

 private:
  struct Codecs;
  std::unique_ptr<Codecs> codecs_;
};

}  // namespace estirpe::host::video
