#pragma once
// A run written as a video: frames at a steady rate, each showing the picture the PC had on
// show at its moment (so at 60 a second each picture stays for 3 or 4 frames, as in the window),
// and the speaker as the WAV output synthesises it, at the encoder's own rate. A clip (from, to)
// keeps only that part of the run, the picture on show at its start included. The file is
// written under a new name and put in place when whole.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/audio/SpeakerSynth.h"
#include "host/files/OutputFile.h"
#include "host/video/VideoEncoder.h"
#include "host/video/YuvPicture.h"

namespace estirpe::host::video {

struct Clip {
  Cycles from = 0;
  std::optional<Cycles> to;  // nullopt: to the end of the run
};

class VideoWriter {
 public:
  // Opens the file and the encoders; throws files::OutputError when it cannot (naming `name`).
  VideoWriter(const std::filesystem::path& path, const std::string& name,
              const VideoSettings& settings, Clip clip);

  // Whether pictures at `now` still go into the video.
  bool Wants(Cycles now) const { return !finished_ && (!clip_.to || now < *clip_.to); }
  // The picture the PC shows from `at` on (moments never go back).
  void Picture(const Frame& frame, Cycles at);
  // An entry of the speaker queue (in order of their start).
  void Sound(const SpeakerEntry& entry);
  // The PC's clock has reached `now`: the sound up to there is final.
  void Advance(Cycles now);
  // Ends the video at `end` (or the clip's end, if sooner), writes it out and puts it in place.
  // After a failure it does nothing more: the failure was thrown when it happened.
  void Finish(Cycles end);

 private:
  // Encodes the frames whose moments come before `until`, showing the picture held.
  void FramesUntil(Cycles until);
  Cycles FrameMoment(std::int64_t index) const;
  void Fail();

  std::string name_;
  VideoSettings settings_;
  Clip clip_;
  files::OutputFile out_;
  VideoEncoder encoder_;
  audio::SpeakerSynth synth_{VideoEncoder::kSampleRate};
  std::int64_t firstSample_;  // the clip's start
  std::int64_t nextSample_;
  std::vector<float> block_;
  Frame held_;               // the picture on show (black before the first)
  bool heldChanged_ = true;  // not yet handed to the encoder
  std::int64_t nextFrame_ = 0;
  YuvPicture picture_;
  bool finished_ = false;
};

}  // namespace estirpe::host::video
