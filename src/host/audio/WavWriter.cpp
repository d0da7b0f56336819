#include "host/audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/files/Names.h"

namespace estirpe::host::audio {

namespace {

constexpr std::uint64_t kBytesPerSample = 2;
constexpr std::uint64_t kPlainHeaderBytes = 44;
// ds64 chunk: RIFF size, data size, sample count (64 bits each), an empty table's length.
constexpr std::uint32_t kDs64Bytes = 28;
constexpr std::uint32_t kUnknown32 = 0xFFFFFFFF;  // a 32-bit size that the ds64 chunk gives

void Put16(std::string& bytes, std::uint32_t v) {
  bytes += static_cast<char>(v & 0xFF);
  bytes += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& bytes, std::uint32_t v) {
  Put16(bytes, v & 0xFFFF);
  Put16(bytes, v >> 16);
}

void Put64(std::string& bytes, std::uint64_t v) {
  Put32(bytes, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  Put32(bytes, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace

WavWriter::WavWriter(files::OutputFile& out, int sampleRate, std::uint64_t samples,
                     std::uint64_t riffLimit)
    : out_(out), samples_(samples) {
  if (sampleRate <= 0) throw std::invalid_argument("WAV sample rate must be positive");
  const std::uint64_t dataBytes = samples * kBytesPerSample;
  rf64_ = kPlainHeaderBytes - 8 + dataBytes > riffLimit;
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  std::string header;
  if (rf64_) {
    header += "RF64";
    Put32(header, kUnknown32);
    header += "WAVE";
    header += "ds64";
    Put32(header, kDs64Bytes);
    Put64(header, kPlainHeaderBytes + 8 + kDs64Bytes - 8 + dataBytes);
    Put64(header, dataBytes);
    Put64(header, samples);
    Put32(header, 0);
  } else {
    header += "RIFF";
    Put32(header, static_cast<std::uint32_t>(kPlainHeaderBytes - 8 + dataBytes));
    header += "WAVE";
  }
  header += "fmt ";
  Put32(header, 16);  // size of the format chunk
  Put16(header, 1);   // PCM
  Put16(header, 1);   // mono
  Put32(header, rate);
  Put32(header, rate * kBytesPerSample);
  Put16(header, kBytesPerSample);
  Put16(header, 16);  // bits per sample
  header += "data";
  Put32(header, rf64_ ? kUnknown32 : static_cast<std::uint32_t>(dataBytes));
  out_.Write(header);
}

void WavWriter::Write(std::span<const float> samples) {
  if (samples.size() > samples_ - written_) {
    throw std::logic_error("more samples than the WAV header of " + files::Utf8Of(out_.Path()) +
                           " announced");
  }
  std::string bytes;
  bytes.reserve(samples.size() * kBytesPerSample);
  for (const float sample : samples) {
    const float clipped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    const auto value = static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
    Put16(bytes, static_cast<std::uint16_t>(value));
  }
  out_.Write(bytes);
  written_ += samples.size();
}

}  // namespace estirpe::host::audio
