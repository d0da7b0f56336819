#include "host/audio/SoundRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host/audio/SpeakerSynth.h"
#include "host/audio/WavWriter.h"

namespace estirpe::host::audio {
namespace {

class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("estirpe-audio-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

struct Wav {
  std::uint32_t riffSize = 0, rate = 0, byteRate = 0, dataSize = 0;
  std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  std::string tags;
  std::vector<std::int16_t> samples;
};

Wav ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return {};
  const auto u16 = [&](std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); };
  const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at) | u16(at + 2) << 16); };
  Wav wav;
  wav.tags = std::string(b.begin(), b.begin() + 4) + std::string(b.begin() + 8, b.begin() + 16) +
             std::string(b.begin() + 36, b.begin() + 40);
  wav.riffSize = u32(4);
  wav.format = u16(20);
  wav.channels = u16(22);
  wav.rate = u32(24);
  wav.byteRate = u32(28);
  wav.blockAlign = u16(32);
  wav.bits = u16(34);
  wav.dataSize = u32(40);
  for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
    wav.samples.push_back(static_cast<std::int16_t>(u16(at)));
  }
  return wav;
}

SoundRecorder NoteAndRest() {
  SoundRecorder recorder;
  recorder.Add({0, 264.0, 82, 11});
  recorder.Add({93, 0.0, 0, 93});
  recorder.Add({186, 261.63, 10, 0});
  recorder.Add({196, 4186.009, 5, 1});
  return recorder;
}

TEST(SoundRecorder, LogsEachEntryThatHasBegun) {
  const SoundRecorder recorder = NoteAndRest();
  std::ostringstream log;
  recorder.WriteSoundLog(log, 186);
  EXPECT_EQ(log.str(), "0 264.0 82 11\n93 0 0 93\n186 261.6 10 0\n");

  std::ostringstream all;
  recorder.WriteSoundLog(all, 1000);
  EXPECT_EQ(all.str(), "0 264.0 82 11\n93 0 0 93\n186 261.6 10 0\n196 4186.0 5 1\n");

  std::ostringstream none;
  recorder.WriteSoundLog(none, -1);
  EXPECT_EQ(none.str(), "");
}

TEST(SoundRecorder, LogIgnoresTheStreamLocale) {
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::ostringstream log;
  log.imbue(std::locale(log.getloc(), new CommaDecimal));  // the locale owns the facet
  SoundRecorder recorder;
  recorder.Add({1234, 1046.5, 3, 0});
  recorder.WriteSoundLog(log, 2000);
  EXPECT_EQ(log.str().substr(log.str().find(' ')), " 1046.5 3 0\n");
}

using SoundRecorderFiles = TempDir;

TEST_F(SoundRecorderFiles, WavHoldsTheNoteThenTheRest) {
  const SoundRecorder recorder = NoteAndRest();
  const auto path = dir_ / "tune.wav";
  recorder.WriteWav(path, 186);
  const Wav wav = ReadWav(path);

  EXPECT_EQ(wav.tags, "RIFFWAVEfmt data");
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.rate, 44100u);
  EXPECT_EQ(wav.byteRate, 88200u);
  EXPECT_EQ(wav.blockAlign, 2);
  EXPECT_EQ(wav.bits, 16);
  const auto expected = static_cast<std::size_t>(SpeakerSynth(44100).SampleAtStep(186));
  ASSERT_EQ(wav.samples.size(), expected);
  EXPECT_EQ(wav.dataSize, 2 * expected);
  EXPECT_EQ(wav.riffSize, 36 + 2 * expected);

  const auto noteEnd = static_cast<std::size_t>(SpeakerSynth(44100).SampleAtStep(82));
  const auto peak = [&](std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from; i < to; ++i) most = std::max(most, std::abs(int{wav.samples[i]}));
    return most;
  };
  const int notePeak = peak(0, noteEnd);
  const int restPeak = peak(noteEnd + 1000, wav.samples.size());  // after the note's tail
  EXPECT_GT(notePeak, 6000);
  EXPECT_LT(notePeak, 16000);
  EXPECT_LT(restPeak, 40);
}

TEST_F(SoundRecorderFiles, UnwritablePathIsAnErrorNamingTheFile) {
  const auto path = dir_ / "missing" / "tune.wav";
  try {
    NoteAndRest().WriteWav(path, 100);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
  }
}

TEST_F(SoundRecorderFiles, WavWriterClipsAndFinishesTheHeaderOnItsOwn) {
  const auto path = dir_ / "clip.wav";
  {
    WavWriter wav(path, 8000);
    const float samples[] = {2.0f, -2.0f, 0.5f, -0.25f, std::numeric_limits<float>::quiet_NaN()};
    wav.Write(samples);
  }  // no Close(): the destructor finishes the file
  const Wav wav = ReadWav(path);
  EXPECT_EQ(wav.rate, 8000u);
  EXPECT_EQ(wav.dataSize, 10u);
  EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{32767, -32767, 16384, -8192, 0}));
}

}  // namespace
}  // namespace estirpe::host::audio
