#include "host/audio/SoundRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/audio/SpeakerSynth.h"
#include "host/audio/WavWriter.h"
#include "host/files/OutputFile.h"
#include "support/Process.h"
#include "support/TempPath.h"

namespace estirpe::host::audio {
namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        estirpe::testing::TempPath(std::string("estirpe-audio-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  files::OutputFile out(path);
  recorder.WriteWav(out, 186);
  out.Finish();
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

TEST_F(SoundRecorderFiles, WavWriterClipsAndHoldsToItsLength) {
  const auto path = dir_ / "clip.wav";
  files::OutputFile out(path);
  WavWriter wav(out, 8000, 5);
  const float samples[] = {2.0f, -2.0f, 0.5f, -0.25f, std::numeric_limits<float>::quiet_NaN()};
  wav.Write(std::span(samples).first(2));
  EXPECT_FALSE(wav.Complete());
  wav.Write(std::span(samples).last(3));
  EXPECT_TRUE(wav.Complete());
  EXPECT_THROW(wav.Write(samples), std::logic_error);
  out.Finish();
  const Wav read = ReadWav(path);
  EXPECT_EQ(read.rate, 8000u);
  EXPECT_EQ(read.dataSize, 10u);
  EXPECT_EQ(read.samples, (std::vector<std::int16_t>{32767, -32767, 16384, -8192, 0}));
}

// The same sound as a plain WAV file up to the limit of its 32-bit sizes and as RF64 past it;
// a small limit stands for 4 GiB.
TEST_F(SoundRecorderFiles, PastTheLimitTheFileIsRf64) {
  const SoundRecorder recorder = NoteAndRest();
  const auto samples = static_cast<std::uint64_t>(SpeakerSynth(44100).SampleAtStep(186));
  const std::uint64_t plainRiff = 36 + 2 * samples;
  const auto write = [&](const std::string& name, std::uint64_t limit) {
    files::OutputFile out(dir_ / name);
    recorder.WriteWav(out, 186, limit);
    out.Finish();
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string plain = write("plain.wav", plainRiff);
  const std::string large = write("large.wav", plainRiff - 1);
  EXPECT_EQ(plain.substr(0, 4), "RIFF");
  ASSERT_EQ(large.size(), plain.size() + 36);  // the ds64 chunk
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(large[at + i]);
    return v;
  };
  const auto u64 = [&](std::size_t at) { return std::uint64_t{u32(at + 4)} << 32 | u32(at); };
  EXPECT_EQ(large.substr(0, 4), "RF64");
  EXPECT_EQ(u32(4), 0xFFFFFFFFu);
  EXPECT_EQ(large.substr(8, 8), "WAVEds64");
  EXPECT_EQ(u32(16), 28u);
  EXPECT_EQ(u64(20), large.size() - 8);                   // RIFF size
  EXPECT_EQ(u64(28), 2 * samples);                        // data size
  EXPECT_EQ(u64(36), samples);                            // sample count
  EXPECT_EQ(u32(44), 0u);                                 // no table
  EXPECT_EQ(large.substr(48, 24), plain.substr(12, 24));  // the same format chunk
  EXPECT_EQ(large.substr(72, 4), "data");
  EXPECT_EQ(u32(76), 0xFFFFFFFFu);
  EXPECT_EQ(large.substr(80), plain.substr(44));  // the same samples

  // sox, where it is installed, reads it as the sound it is.
  const std::optional<std::filesystem::path> sox = estirpe::testing::FindOnPath("sox");
  if (!sox) GTEST_SKIP() << "no sox on PATH";
  const auto soxSamples = [&](const std::string& name) {
    estirpe::testing::Command command{
        {sox->string(), "--i", "-s", (dir_ / name).string()}, {}, {}, {}, {}, {}, {}};
    command.err = estirpe::testing::Output::SameAsOut();
    return estirpe::testing::Run(command).out;
  };
  EXPECT_EQ(soxSamples("large.wav"), std::to_string(samples) + "\n");
  EXPECT_EQ(soxSamples("plain.wav"), std::to_string(samples) + "\n");
}

}  // namespace
}  // namespace estirpe::host::audio
