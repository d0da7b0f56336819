// Videos of a headless replay, read back with FFmpeg's own command: the frame at a moment is
// the script's shot at that tick blown up, the sound is the WAV's, a clip keeps its part.
// Where the build has no FFmpeg, the one thing to check is its message.

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;
using estirpe::testing::Command;
using estirpe::testing::Output;
using estirpe::testing::Result;
using Arguments = std::vector<std::string>;

constexpr double kTimerHz = 1193182.0;
constexpr double kTickSeconds = 65536.0 / kTimerHz;

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // 3 a pixel
};

Rgb ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  Rgb rgb{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  rgb.bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr) == 0) return {};
  return rgb;
}

// The CGA colour nearest to a decoded pixel.
int NearestCga(const std::uint8_t* pixel) {
  static constexpr std::array<std::uint32_t, 16> kCga = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = pixel[0] - static_cast<int>(kCga[i] >> 16);
    const int dg = pixel[1] - static_cast<int>((kCga[i] >> 8) & 0xFF);
    const int db = pixel[2] - static_cast<int>(kCga[i] & 0xFF);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// The share of the frame's pixels whose nearest CGA colour is the shot's pixel under it, the
// shot blown up `sx` by `sy`: of every pixel, or of the one at the centre of each blown-up pixel
// (the encoders keep colour at half the resolution, so an edge between colours may blur).
double Agreement(const Rgb& frame, const Rgb& shot, int sx, int sy, bool centres = false) {
  if (frame.width != shot.width * sx || frame.height != shot.height * sy) return 0.0;
  long same = 0;
  long seen = 0;
  for (int y = centres ? sy / 2 : 0; y < frame.height; y += centres ? sy : 1) {
    for (int x = centres ? sx / 2 : 0; x < frame.width; x += centres ? sx : 1) {
      ++seen;
      const std::uint8_t* a = &frame.bytes[(static_cast<std::size_t>(y) * frame.width + x) * 3];
      const std::uint8_t* b =
          &shot.bytes[(static_cast<std::size_t>(y / sy) * shot.width + x / sx) * 3];
      if (NearestCga(a) == NearestCga(b)) ++same;
    }
  }
  return static_cast<double>(same) / static_cast<double>(seen);
}

class VideoTest : public ::testing::Test {
 protected:
  VideoTest()
      : work(estirpe::testing::TempPath(
            std::string("estirpe-video-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(work);
  }
  ~VideoTest() override { fs::remove_all(work); }

  std::string In(const std::string& file) const { return (work / file).string(); }

  Result Run(Arguments arguments) const {
    Command command{std::move(arguments), work, {}, {}, {}, {}, {}};
    command.out = Output::ToFile(work / "stdout");
    command.err = Output::ToFile(work / "stderr");
    Result result = estirpe::testing::Run(command);
    result.out = Slurp(work / "stdout");
    result.err = Slurp(work / "stderr");
    return result;
  }
  // The kept game replayed headless, a script looking on, with these options more.
  Result Replay(const std::string& script, const Arguments& extra) const {
    std::ofstream(work / "script.txt", std::ios::binary) << script;
    Arguments arguments{ESTIRPE_BINARY, "--headless",       "--replay", ESTIRPE_WINDOW_GAME,
                        "--data",       ESTIRPE_BUILT_DATA, "--script", In("script.txt")};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Run(arguments);
  }
  // FFmpeg's command, or a skip when it is not there.
  std::optional<fs::path> Ffmpeg() const { return estirpe::testing::FindOnPath("ffmpeg"); }
  // Frame `index` of the video (from 0), as RGB, by FFmpeg's command.
  Rgb FrameAt(const std::string& video, long index, const fs::path& ffmpeg) const {
    const std::string raw = In("frame.png");
    const Result result =
        Run({ffmpeg.string(), "-v", "error", "-y", "-i", video, "-vf",
             "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1", raw});
    if (result.status != 0) return {};
    return ReadPng(raw);
  }
  // What FFmpeg says of a stream: a field of ffprobe's, by the ffmpeg beside it.
  std::string Probe(const std::string& video, const std::string& stream, const std::string& field,
                    const fs::path& ffmpeg) const {
    const fs::path ffprobe = ffmpeg.parent_path() / "ffprobe";
    const Result result = Run({ffprobe.string(), "-v", "error", "-count_frames", "-select_streams",
                               stream, "-show_entries", "stream=" + field, "-of",
                               "default=noprint_wrappers=1:nokey=1", video});
    std::string value = result.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }
  // The length in seconds and the rough pitch in Hz of a sound file, by SoX.
  std::pair<double, double> LengthAndPitch(const std::string& sound) const {
    const Result result = Run({"sox", sound, "-n", "stat"});
    const auto field = [&result](const std::string& name) {
      const std::size_t at = result.err.find(name);
      if (at == std::string::npos) return -1.0;
      return std::atof(result.err.c_str() + result.err.find(':', at) + 1);
    };
    return {field("Length (seconds)"), field("Rough   frequency")};
  }

  fs::path work;
};

TEST_F(VideoTest, FramesAreTheShotsBlownUpAndTheSoundIsTheWavs) {
  const auto ffmpeg = Ffmpeg();
  if (!ESTIRPE_HAS_FFMPEG) {
    const Result result = Replay("", {"--video", In("v.mp4")});
    EXPECT_EQ(result.status, 4);
    EXPECT_NE(result.err.find("built without FFmpeg"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    GTEST_SKIP() << "this build writes no videos";
  }
  if (!ffmpeg) GTEST_SKIP() << "no ffmpeg to read the videos back";
  // Three moments of the kept game: its menu, its instructions and after.
  const std::vector<int> ticks = {30, 250, 600};
  std::string script;
  int at = 0;
  for (const int tick : ticks) {
    script +=
        "wait " + std::to_string(tick - at) + "\nshot " + In(std::to_string(tick) + ".png") + "\n";
    at = tick;
  }
  struct Case {
    const char* file;
    Arguments options;
    int sx, sy;
    double fps;
  };
  const std::vector<Case> cases = {
      {"v.mp4", {}, 3, 4, kTimerHz / 65536.0},
      {"v.webm", {}, 3, 4, kTimerHz / 65536.0},
      {"v60.mp4", {"--video-fps", "60", "--video-scale", "2"}, 2, 2, 60.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Arguments extra{"--video", In(c.file), "--wav", In("v.wav")};
    extra.insert(extra.end(), c.options.begin(), c.options.end());
    const Result result = Replay(script, extra);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The replay runs to the recording's end at tick 700.
    const double seconds = 700 * kTickSeconds;
    // It ends where the WAV does, within a tick.
    EXPECT_NEAR(std::stod(Probe(In(c.file), "v:0", "nb_read_frames", *ffmpeg)), seconds * c.fps,
                kTickSeconds * c.fps + 1);
    std::vector<Rgb> shots;
    const auto frameBefore = [&c](int tick) {
      return static_cast<long>(std::ceil(tick * kTickSeconds * c.fps - 1e-9)) - 1;
    };
    for (const int tick : ticks) {
      shots.push_back(ReadPng(In(std::to_string(tick) + ".png")));
      ASSERT_EQ(shots.back().width, 320);
      // A shot at tick N is what the screen shows as the clock reaches N: the frame on show
      // just before that moment.
      const Rgb frame = FrameAt(In(c.file), frameBefore(tick), *ffmpeg);
      EXPECT_GT(Agreement(frame, shots.back(), c.sx, c.sy, true), 0.999) << "tick " << tick;
      EXPECT_GT(Agreement(frame, shots.back(), c.sx, c.sy), 0.98) << "tick " << tick;
    }
    // The moments differ, and a tick later the picture has moved: agreeing means something.
    EXPECT_LT(Agreement(FrameAt(In(c.file), frameBefore(ticks[1] + 1), *ffmpeg), shots[1], c.sx,
                        c.sy, true),
              0.995);
    // The sound: as long as the WAV's, at its pitch.
    const std::string decoded = In("decoded.wav");
    ASSERT_EQ(Run({ffmpeg->string(), "-v", "error", "-y", "-i", In(c.file), "-vn", decoded}).status,
              0);
    const auto [wavLength, wavPitch] = LengthAndPitch(In("v.wav"));
    const auto [length, pitch] = LengthAndPitch(decoded);
    EXPECT_NEAR(wavLength, seconds, 0.06);
    EXPECT_NEAR(length, wavLength, 0.03);
    EXPECT_GT(wavPitch, 100.0);
    EXPECT_NEAR(pitch, wavPitch, wavPitch * 0.03);
  }
}

TEST_F(VideoTest, FromAndToCutAClip) {
  const auto ffmpeg = Ffmpeg();
  if (!ESTIRPE_HAS_FFMPEG || !ffmpeg) GTEST_SKIP() << "no videos here";
  // From tick 250 to 0:30, the first tick at or after 30 s: 547. Its first frame is on show
  // until tick 251, its last until 547.
  const Result result =
      Replay("wait 251\nshot " + In("251.png") + "\nwait 296\nshot " + In("547.png") + "\n",
             {"--video", In("clip.webm"), "--from", "250", "--to", "0:30"});
  ASSERT_EQ(result.status, 0) << result.err;
  const double fps = kTimerHz / 65536.0;
  EXPECT_EQ(Probe(In("clip.webm"), "v:0", "nb_read_frames", *ffmpeg), "297");
  const Rgb first = FrameAt(In("clip.webm"), 0, *ffmpeg);
  EXPECT_GT(Agreement(first, ReadPng(In("251.png")), 3, 4, true), 0.999);
  const Rgb last = FrameAt(In("clip.webm"), 296, *ffmpeg);
  EXPECT_GT(Agreement(last, ReadPng(In("547.png")), 3, 4, true), 0.999);
  const std::string decoded = In("clip.wav");
  ASSERT_EQ(
      Run({ffmpeg->string(), "-v", "error", "-y", "-i", In("clip.webm"), "-vn", decoded}).status,
      0);
  EXPECT_NEAR(LengthAndPitch(decoded).first, 297 / fps, 0.03);
}

// A game taken over: the part replayed before the take-over is filmed as the rest is, so its
// video is the video of its recording replayed, frame for frame.
TEST_F(VideoTest, ATakenOverGameFilmsAsItsRecordingReplays) {
  const auto ffmpeg = Ffmpeg();
  if (!ESTIRPE_HAS_FFMPEG || !ffmpeg) GTEST_SKIP() << "no videos here";
  std::ofstream(work / "play.txt", std::ios::binary) << "wait 50\ndown P\nwait 20\nup P\nwait 30\n";
  const Result taken = Run({ESTIRPE_BINARY, "--headless", "--replay", ESTIRPE_WINDOW_GAME, "--data",
                            ESTIRPE_BUILT_DATA, "--take-over", "300", "--script", In("play.txt"),
                            "--record", In("taken.rec"), "--video", In("taken.mp4")});
  ASSERT_EQ(taken.status, 0) << taken.err;
  const Result replayed = Run({ESTIRPE_BINARY, "--headless", "--replay", In("taken.rec"), "--data",
                               ESTIRPE_BUILT_DATA, "--video", In("replayed.mp4")});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  const auto frames = [&](const std::string& video) {
    const Result sums =
        Run({ffmpeg->string(), "-v", "error", "-i", video, "-map", "0:v", "-f", "framemd5", "-"});
    // Each frame's line ends with the sum of its pixels.
    std::vector<std::string> lines;
    std::istringstream text(sums.out);
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line[0] != '#') lines.push_back(line.substr(line.rfind(',') + 1));
    }
    return lines;
  };
  const std::vector<std::string> expected = frames(In("replayed.mp4"));
  EXPECT_EQ(expected.size(), 400u);
  EXPECT_EQ(frames(In("taken.mp4")), expected);
}

TEST_F(VideoTest, WhatCannotBeAVideoIsRefusedInOneLine) {
  const Arguments replay{ESTIRPE_BINARY,      "--headless", "--replay",
                         ESTIRPE_WINDOW_GAME, "--data",     ESTIRPE_BUILT_DATA};
  struct Case {
    Arguments extra;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--video", "v.avi"}, 2, "estirpe: --video: v.avi does not end in .mp4 or .webm\n"},
      {{"--video", "v.mp4", "--from", "701"},
       2,
       "estirpe: --from: tick 701 is past the end of " + std::string(ESTIRPE_WINDOW_GAME) +
           " (tick 700)\n"},
      {{"--video", "v.mp4", "--from", "0:10", "--to", "100"},
       2,
       "estirpe: --to: tick 100 is not after --from's tick 183\n"},
      {{"--video", "v.mp4", "--to", "1:5"}, 2, "estirpe: --to: '1:5' is neither a tick"},
      {{"--from", "10"}, 2, "estirpe: --from requires --video"},
      {{"--video", "v.mp4", "--video-scale", "11"}, 2, "estirpe: --video-scale: '11' is not"},
      {{"--video", "v.mp4", "--wav", "./v.mp4"}, 2, "are the same file\n"},
      {{"--video", ESTIRPE_WINDOW_GAME}, 2, "are the same file\n"},
      {{"--video", "no/such/v.mp4"}, 4, "estirpe: cannot write no/such/v.mp4: "},
  };
  for (const Case& c : cases) {
    Arguments arguments = replay;
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, c.status) << c.error << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_FALSE(fs::exists(work / "v.mp4"));
  }
  // Without --headless, the window has no video to write.
  const Result windowed = Run({ESTIRPE_BINARY, "--video", "v.mp4"});
  EXPECT_EQ(windowed.status, 2);
  EXPECT_EQ(windowed.err, "estirpe: --video requires --headless\n");
}

}  // namespace
