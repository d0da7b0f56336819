#pragma once
// The video a headless run writes (--video): its clip checked and its file and encoders opened
// before the program starts, the back-end wrapped so that it films the run, and the file
// finished when the run is over, however it ended.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/Options.h"
#include "host/Host.h"
#include "host/video/VideoHost.h"
#include "host/video/VideoWriter.h"

namespace estirpe::app {

// The latest moment --from and --to take in the form of a time: 1000 hours.
inline constexpr std::int64_t kMostClipSeconds = std::int64_t{1000} * 3600;

// A place in a run as --from and --to take it: a tick ("1234"), or a time ("1:05", "1:02:03",
// "0:07.5"), which stands for the first tick at or after it. nullopt when it is neither.
std::optional<std::int64_t> ParseClipTick(std::string_view text);

class VideoOutput {
 public:
  // Nothing when the options ask for no video. Throws UsageError for a file name that is not
  // .mp4 or .webm or a clip that does not fit (`lastTick`: the recording's end, when replaying),
  // files::OutputError when the file or the encoders cannot be opened.
  static VideoOutput Open(const Options& options, std::optional<std::int64_t> lastTick);

  // The host the PC runs on: `hosts` itself, or a wrapper around it that films the run (one
  // at a time: a new one for each run).
  host::Host& Around(host::Host& hosts);
  // Writes the video out, ending at `end` (or its clip's end), and puts it in place, when there
  // is one.
  void Finish(host::Cycles end);

 private:
  std::unique_ptr<host::video::VideoWriter> writer_;
  std::unique_ptr<host::video::VideoHost> host_;
};

}  // namespace estirpe::app
