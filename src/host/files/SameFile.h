#pragma once
// Which file a name stands for, so that two names of one run that are one file can be told
// apart from two files: through links, and whether the file exists yet or not.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace estirpe::host::files {

struct FileIdentity {
  // An existing file: which one it is, whatever name reaches it (hard links too).
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // A file still to be made: the full name it will take, its folders' links followed.
  std::string future;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file, or the free name, that `path` stands for; nullopt for a
// folder, a device or a pipe, which nothing written can destroy. A name of one of the
// program's own streams (/dev/stdin, /dev/fd/N) stands for the file that stream is open on,
// if it is a regular one open for the use (`written` or read), and otherwise for nothing that
// can be destroyed.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, bool written);

}  // namespace estirpe::host::files
