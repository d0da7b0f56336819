#include "host/files/SameFile.h"

#include <system_error>

#include "host/files/Names.h"
#include "host/files/SystemFiles.h"

namespace estirpe::host::files {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, bool written) {
  if (const std::optional<int> stream = system::StreamNumber(path)) {
    // A stream is the file it is open on: /dev/stdin redirected from a file reads that file.
    const system::Found found = system::LookAtStream(*stream, written);
    if (found.error != 0 || found.kind != system::Kind::kRegular) return std::nullopt;
    return FileIdentity{found.device, found.inode, {}};
  }
  int error = 0;
  const std::filesystem::path target = system::Destination(path, error);
  const system::Found found = system::Look(target);
  if (error != 0 || found.error != 0) return std::nullopt;
  if (found.kind == system::Kind::kRegular) return FileIdentity{found.device, found.inode, {}};
  if (found.kind != system::Kind::kAbsent) return std::nullopt;
  std::error_code failed;
  const std::filesystem::path full =
      std::filesystem::weakly_canonical(std::filesystem::absolute(target, failed), failed);
  if (failed) return std::nullopt;
  // Spelt as the system compares names: on Windows two that differ in letter case are one.
  return FileIdentity{0, 0, system::ComparableName(full)};
}

}  // namespace estirpe::host::files
