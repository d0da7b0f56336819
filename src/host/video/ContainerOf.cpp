/*
 * Picks a video's container from the name's ending, compared backwards; only the name's letters
 * are lowered, as the endings are already lower case.
 */
#include <algorithm>
#include <cctype>

#include "host/video/VideoEncoder.h"

namespace estirpe::host::video {

std::optional<Container> ContainerOf(std::string_view fileName) {
  const auto endsWith = [fileName](std::string_view ending) {
    // Strictly longer: a bare ".mp4" gives nullopt.
    return fileName.size() > ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), fileName.rbegin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  if (endsWith(".mp4")) return Container::kMp4;
  if (endsWith(".webm")) return Container::kWebm;
  return std::nullopt;
}

}  // namespace estirpe::host::video
