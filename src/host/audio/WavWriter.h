#pragma once
// Writes 16-bit PCM mono WAV files. The header's sizes are filled in when the file is closed.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

namespace estirpe::host::audio {

class WavWriter {
 public:
  // Creates `path`; throws std::runtime_error naming the file if it cannot be written.
  WavWriter(const std::filesystem::path& path, int sampleRate);
  // Finishes the file if Close() was not called; an error there is lost.
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Samples in -1..1; anything outside is clipped.
  void Write(std::span<const float> samples);
  // Fills in the header and closes the file; throws std::runtime_error on a write error.
  void Close();

 private:
  void WriteHeader();
  void Check(const char* what);

  std::filesystem::path path_;
  std::ofstream out_;
  int sampleRate_;
  std::uint32_t samples_ = 0;
  bool closed_ = false;
};

}  // namespace estirpe::host::audio
