#pragma once
// A name for a test's own temporary folder or file, one that no other test running at the same
// time picks: the name given and a random part. (A process number would do on POSIX only.)

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace estirpe::testing {

inline std::filesystem::path TempPath(const std::string& name) {
  std::random_device device;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::seed_seq seed{
      device(), device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32),
      static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
  std::mt19937_64 random(seed);
  const std::string letters = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 10; ++i) suffix += letters[random() % letters.size()];
  return std::filesystem::temp_directory_path() / (name + "-" + suffix);
}

}  // namespace estirpe::testing
