// A build without FFmpeg's libraries: a video is refused before anything runs.

#include "host/files/Printable.h"
#include "host/video/VideoEncoder.h"

namespace estirpe::host::video {

struct VideoEncoder::Codecs {};

VideoEncoder::VideoEncoder(files::OutputFile& /*out*/, const std::string& name,
                           const VideoSettings& /*settings*/) {
  throw files::OutputError("cannot write " + files::Printable(name) +
                           ": this build of estirpe has no video encoder (it was built without "
                           "FFmpeg's libraries)");
}

VideoEncoder::~VideoEncoder() = default;
void VideoEncoder::SetPicture(const YuvPicture&) {}
void VideoEncoder::AddFrame(std::int64_t) {}
void VideoEncoder::AddSound(std::span<const float>) {}
void VideoEncoder::Finish() {}

}  // namespace estirpe::host::video
