#include "host/files/OutputFile.h"

#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "host/files/Names.h"
#include "host/files/Printable.h"

namespace estirpe::host::files {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string ReasonOf(int error) {
  return error == system::kHeldOpen ? "another program has it open"
                                    : std::generic_category().message(error);
}

// The name a finished file is kept under when it cannot take its own: "ok.wav" gives
// "ok.kept-1.wav", beside it, so that it still opens as what it is.
std::filesystem::path KeptName(const std::filesystem::path& target, int number) {
  std::filesystem::path name = target;
  name.replace_filename(PathOf(Utf8Of(target.stem()) + ".kept-" + std::to_string(number) +
                               Utf8Of(target.extension())));
  return name;
}

}  // namespace

OutputError::OutputError(const std::filesystem::path& path, int error)
    : std::runtime_error("cannot write " + Printable(Utf8Of(path)) + ": " + ReasonOf(error)) {}

OutputFile::OutputFile(std::filesystem::path path, Placement placement, Start start)
    : path_(std::move(path)) {
  const bool append = start == Start::kAfterOldContents;
  int error = 0;
  if (const std::optional<int> stream = system::StreamNumber(path_)) {
    file_.file = system::OpenStream(*stream, error);
    if (error != 0) Fail(error);
    inPlace_ = true;
    return;
  }
  target_ = system::Destination(path_, error);
  if (error != 0) Fail(error);
  const system::Found found = system::Look(target_);
  if (found.error != 0) Fail(found.error);
  if (found.kind == system::Kind::kDirectory) Fail(EISDIR);
  // A device or a pipe is written as it is: there is no file to put in its place.
  if (found.kind == system::Kind::kOther) {
    file_.file = system::OpenInPlace(target_, append, error);
    inPlace_ = true;
  } else if (placement == Placement::kInPlace) {
    file_.file = system::OpenOrCreate(target_, append, error);
    inPlace_ = true;
  } else {
    // A file its owner made read-only stays as it is, as it would if written in place; one that
    // another program holds open would refuse the new file at the end, after the run.
    if (found.kind == system::Kind::kRegular) error = system::CheckWritable(target_);
    if (found.kind == system::Kind::kRegular && error == 0) {
      error = system::CheckReplaceable(target_);
    }
    if (error == 0) file_ = system::MakeTemporary(FolderOf(target_), error);
  }
  if (error != 0) Fail(error);
  if (inPlace_ || found.kind != system::Kind::kRegular) return;
  // The new file keeps the permissions of the one it replaces; at worst it has the usual ones.
  system::CopyPermissions(file_.file, found.mode);
  if (append) CopyOldContents();
}

void OutputFile::CopyOldContents() {
  int error = 0;
  const system::Descriptor old = system::OpenForReading(target_, error);
  if (error != 0) Fail(error);
  std::array<char, 16384> block{};
  for (;;) {
    const long got = system::ReadSome(old, block.data(), block.size(), error);
    if (got < 0) Fail(error);
    if (got == 0) break;
    Write(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      file_(std::exchange(other.file_, {})),
      inPlace_(other.inPlace_),
      buffer_(std::move(other.buffer_)),
      size_(other.size_) {}

OutputFile::~OutputFile() {
  system::Discard(file_);
}

void OutputFile::Fail(int error) {
  system::Discard(file_);
  throw OutputError(path_, error);
}

void OutputFile::Write(std::string_view bytes) {
  if (!file_.file.Open()) throw std::logic_error("OutputFile written after it was finished");
  buffer_.append(bytes);
  size_ += bytes.size();
  if (buffer_.size() >= kBufferBytes) Flush();
}

void OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  if (!file_.file.Open()) throw std::logic_error("OutputFile written after it was finished");
  if (!Rewritable() || offset > size_ || bytes.size() > size_ - offset) {
    throw std::logic_error("OutputFile written over where it cannot be");
  }
  Flush();
  if (const int error = system::WriteAllAt(file_.file, offset, bytes); error != 0) Fail(error);
}

void OutputFile::Flush() {
  if (const int error = system::WriteAll(file_.file, buffer_); error != 0) Fail(error);
  buffer_.clear();
}

void OutputFile::Finish() {
  Finish(true);
}

bool OutputFile::FinishIfFree() {
  return Finish(false);
}

bool OutputFile::Finish(bool replace) {
  if (!file_.file.Open()) throw std::logic_error("OutputFile finished twice");
  Flush();
  if (!inPlace_) {
    // On disk before it takes the asked name, so that even a crash leaves the old file or the
    // whole new one.
    if (const int error = system::Sync(file_.file); error != 0) Fail(error);
    if (const int error = system::PutInPlace(file_, target_, replace); error != 0) {
      if (!replace && error == EEXIST) {
        system::Discard(file_);
        return false;
      }
      KeepAside(error);
    }
    system::SyncFolder(FolderOf(target_));
  } else if (!replace) {
    Fail(EEXIST);  // a device or a stream is always there
  }
  if (const int error = file_.file.Close(); error != 0) Fail(error);
  return true;
}

void OutputFile::KeepAside(int error) {
  // What the run made is not thrown away: the whole file takes a free name of its own beside
  // the asked one, and the message says where.
  for (int number = 1; number <= 99; ++number) {
    const std::filesystem::path kept = KeptName(target_, number);
    const int keeping = system::PutInPlace(file_, kept, false);
    if (keeping == EEXIST) continue;
    if (keeping != 0) break;
    system::SyncFolder(FolderOf(kept));
    static_cast<void>(file_.file.Close());
    throw OutputError("cannot write " + Printable(Utf8Of(path_)) + ": " + ReasonOf(error) +
                      "; what was written is kept in " + Printable(Utf8Of(kept)));
  }
  Fail(error);
}

void OutputFile::Check(const std::filesystem::path& path) {
  int error = 0;
  if (const std::optional<int> stream = system::StreamNumber(path)) {
    static_cast<void>(system::OpenStream(*stream, error));
    if (error != 0) throw OutputError(path, error);
    return;
  }
  const std::filesystem::path target = system::Destination(path, error);
  if (error != 0) throw OutputError(path, error);
  const system::Found found = system::Look(target);
  if (found.error != 0) throw OutputError(path, found.error);
  if (found.kind == system::Kind::kDirectory) throw OutputError(path, EISDIR);
  if (found.kind == system::Kind::kOther) {
    // Opening a pipe to try it would wait for its reader, or take its place.
    if ((error = system::CheckWritable(target)) != 0) throw OutputError(path, error);
    return;
  }
  const OutputFile probe(path);  // made and removed again
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes, OutputFile::Start start) {
  OutputFile file(path, OutputFile::Placement::kWhenDone, start);
  file.Write(bytes);
  file.Finish();
}

bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  return file.FinishIfFree();
}

}  // namespace estirpe::host::files
