#include "host/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace estirpe::host::audio {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint32_t kBytesPerSample = 2;
constexpr std::uint32_t kMaxSamples =
    (std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) / kBytesPerSample;

void Put16(std::vector<char>& bytes, std::uint32_t v) {
  bytes.push_back(static_cast<char>(v & 0xFF));
  bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::vector<char>& bytes, std::uint32_t v) {
  Put16(bytes, v & 0xFFFF);
  Put16(bytes, v >> 16);
}

void PutTag(std::vector<char>& bytes, const char (&tag)[5]) {
  bytes.insert(bytes.end(), tag, tag + 4);
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, int sampleRate)
    : path_(path), sampleRate_(sampleRate) {
  if (sampleRate <= 0) throw std::invalid_argument("WAV sample rate must be positive");
  out_.open(path, std::ios::binary | std::ios::trunc);
  Check("create");
  WriteHeader();
  Check("write");
}

WavWriter::~WavWriter() {
  if (closed_) return;
  try {
    Close();
  } catch (const std::exception&) {
    // Nothing can be reported from here; a caller that cares calls Close().
  }
}

void WavWriter::Check(const char* what) {
  if (out_) return;
  const int error = errno;
  std::string message = "cannot " + std::string(what) + " WAV file '" + path_.string() + "'";
  if (error != 0) message += ": " + std::generic_category().message(error);
  throw std::runtime_error(message);
}

void WavWriter::WriteHeader() {
  const std::uint32_t dataBytes = samples_ * kBytesPerSample;
  const auto rate = static_cast<std::uint32_t>(sampleRate_);
  std::vector<char> bytes;
  bytes.reserve(kHeaderBytes);
  PutTag(bytes, "RIFF");
  Put32(bytes, kHeaderBytes - 8 + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  Put32(bytes, 16);  // size of the format chunk
  Put16(bytes, 1);   // PCM
  Put16(bytes, 1);   // mono
  Put32(bytes, rate);
  Put32(bytes, rate * kBytesPerSample);
  Put16(bytes, kBytesPerSample);
  Put16(bytes, 16);  // bits per sample
  PutTag(bytes, "data");
  Put32(bytes, dataBytes);
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WavWriter::Write(std::span<const float> samples) {
  if (closed_) throw std::logic_error("WAV file '" + path_.string() + "' is already closed");
  if (samples.size() > kMaxSamples - samples_) {
    throw std::runtime_error("WAV file '" + path_.string() + "' would pass 4 GiB");
  }
  std::vector<char> bytes;
  bytes.reserve(samples.size() * kBytesPerSample);
  for (const float sample : samples) {
    const float clipped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    const auto value = static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
    Put16(bytes, static_cast<std::uint16_t>(value));
  }
  errno = 0;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check("write");
  samples_ += static_cast<std::uint32_t>(samples.size());
}

void WavWriter::Close() {
  if (closed_) return;
  closed_ = true;
  errno = 0;
  out_.seekp(0);
  WriteHeader();
  out_.close();
  Check("write");
}

}  // namespace estirpe::host::audio
