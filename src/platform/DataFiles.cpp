#include "platform/DataFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/files/Names.h"
#include "host/files/SystemFiles.h"
#include "platform/PlatformError.h"

namespace estirpe::platform {

namespace {

std::string Upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

// The file part of a DOS name: ".\" prefixes name the current directory; any other directory
// in the name is outside the data directory and so does not exist for the program.
std::string FileNameOf(std::string_view dosName) {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '/', '\\');
  while (name.rfind(".\\", 0) == 0) name.erase(0, 2);
  if (name.empty() || name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
      name == "." || name == "..") {
    throw PlatformError(kPathNotFound, std::string(dosName));
  }
  return name;
}

}  // namespace

std::filesystem::path DataFiles::Resolve(std::string_view dosName) const {
  const std::string exact = FileNameOf(dosName);
  const std::string wanted = Upper(exact);
  std::error_code error;
  if (!std::filesystem::is_directory(directory_, error)) {
    throw PlatformError(kPathNotFound, std::string(dosName),
                        "no data directory " + host::files::Utf8Of(directory_));
  }
  std::vector<std::string> matches;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
    std::string name = host::files::Utf8Of(entry.path().filename());
    if (name == exact) return entry.path();
    if (Upper(name) == wanted) matches.push_back(std::move(name));
  }
  if (error) {
    throw PlatformError(kPathFileAccessError, std::string(dosName), error.message());
  }
  if (matches.empty()) {
    throw PlatformError(kFileNotFound, std::string(dosName),
                        "not in " + host::files::Utf8Of(directory_));
  }
  // Directory order differs from one disk to another: the same one is read every time.
  std::sort(matches.begin(), matches.end());
  if (matches.size() > 1) {
    std::string names;
    for (const std::string& name : matches) names += (names.empty() ? "" : ", ") + name;
    *notices_ << "estirpe: " << dosName << ": " << matches.size() << " files match in "
              << host::files::Utf8Of(directory_) << " (" << names << "); reading "
              << matches.front() << '\n';
  }
  return directory_ / host::files::PathOf(matches.front());
}

namespace {

using host::files::system::Descriptor;
using host::files::system::Found;
using host::files::system::Kind;

// What a file is when it is not a regular one, for the report.
std::string KindOf(const Found& found) {
  const std::string_view name = host::files::system::KindName(found);
  return name.empty() ? "it is not a regular file" : "it is a " + std::string(name);
}

std::string Reason(int error) {
  return std::generic_category().message(error);
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error (`error` says).
long ReadFully(const Descriptor& file, std::uint8_t* into, std::size_t size, int& error) {
  std::size_t done = 0;
  while (done < size) {
    const long got = host::files::system::ReadSome(file, reinterpret_cast<char*>(into + done),
                                                   size - done, error);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

// A data file opened for reading, and what a report about it says.
struct OpenedFile {
  Descriptor fd;
  std::string subject;  // the DOS name
  std::string read;     // the file read, when its name is not the one the program asks for

  [[noreturn]] void Fail(int number, const std::string& why) const {
    throw PlatformError(number, subject, why + read);
  }
};

OpenedFile OpenRegular(const std::filesystem::path& path, std::string_view dosName) {
  const std::string subject(dosName);
  const std::string name = host::files::Utf8Of(path.filename());
  const std::string read = name == FileNameOf(dosName) ? std::string{} : " (reading " + name + ")";
  // A pipe or a device would wait for ever or be changed by being read: it is refused before
  // it is opened, and again once open, in case it took the file's place meanwhile.
  if (const Found found = host::files::system::Look(path);
      found.error == 0 && found.kind != Kind::kAbsent && found.kind != Kind::kRegular) {
    throw PlatformError(kPathFileAccessError, subject, KindOf(found) + read);
  }
  int error = 0;
  OpenedFile file{host::files::system::OpenForReading(path, error), subject, read};
  if (!file.fd.Open())
    file.Fail(error == ENOENT ? kFileNotFound : kPathFileAccessError, Reason(error));
  if (const Found found = host::files::system::LookAt(file.fd); found.kind != Kind::kRegular) {
    file.Fail(kPathFileAccessError, found.error != 0 ? Reason(found.error) : KindOf(found));
  }
  return file;
}

}  // namespace

ImageFile DataFiles::ReadImageFile(std::string_view dosName) const {
  const OpenedFile file = OpenRegular(Resolve(dosName), dosName);
  std::array<std::uint8_t, 7> header{};
  int error = 0;
  const long got = ReadFully(file.fd, header.data(), header.size(), error);
  if (got < 0) file.Fail(kPathFileAccessError, Reason(error));
  if (got < 1 || header[0] != 0xFD) file.Fail(kBadFileMode, "no image header");
  // A header cut short reads as zeros: the runtime would load nothing more from such a file.
  ImageFile image;
  image.segment = static_cast<std::uint16_t>(header[1] | header[2] << 8);
  image.offset = static_cast<std::uint16_t>(header[3] | header[4] << 8);
  image.length = static_cast<std::uint16_t>(header[5] | header[6] << 8);
  if (got < static_cast<long>(header.size())) image.length = 0;
  image.data.resize(image.length);
  const long data = ReadFully(file.fd, image.data.data(), image.length, error);
  if (data < 0) file.Fail(kPathFileAccessError, Reason(error));
  image.data.resize(static_cast<std::size_t>(data));
  return image;
}

std::vector<std::uint8_t> DataFiles::ReadBytes(std::string_view dosName) const {
  const OpenedFile file = OpenRegular(Resolve(dosName), dosName);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 16384> block{};
  for (;;) {
    int error = 0;
    const long got = ReadFully(file.fd, block.data(), block.size(), error);
    if (got < 0) file.Fail(kPathFileAccessError, Reason(error));
    bytes.insert(bytes.end(), block.begin(), block.begin() + got);
    if (static_cast<std::size_t>(got) < block.size()) return bytes;
  }
}

}  // namespace estirpe::platform
