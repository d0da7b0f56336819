/*
 * Serves one input as a series of stream buffers, with a temporary copy for sources that cannot be
 * rewound. For a regular file, every reading rewinds the same C stream. For a pipe, a device or a
 * given istream, CopyingBuffer pulls chunks from the source and writes each to the copy before
 * handing it on. EndFirst drops the source and settles the copy, and from then on the plain
 * FileBuffer reads that copy. The order is First, EndFirst, then Again as often as needed;
 * failures come out as ReadError.
 */
#include "host/inputs/Rereadable.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host/files/CFiles.h"
#include "host/files/Names.h"

namespace estirpe::host::inputs {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An error of 0 means that the failed call left no reason in errno, so it is reported as a general
// I/O error rather than as success.
std::string Reason(int error) {
  return std::generic_category().message(error != 0 ? error : EIO);
}

// Reads a C stream through a buffer of its own.
class FileBuffer : public std::streambuf {
 public:
  FileBuffer(std::FILE* file, const std::string& label) : file_(file), label_(label) {}

  void Restart() {
    // Clears the end-of-file and error marks that an earlier reading left, since fseek alone does
    // not clear an error.
    std::clearerr(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
      throw ReadError("cannot read " + label_ + " again: " + Reason(errno));
    }
    // An empty get area drops what was buffered, so the next read has to call underflow and fetch
    // from the start of the file.
    setg(buffer_.data(), buffer_.data(), buffer_.data());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // Cleared first, so that a failure which sets no errno is not explained by a stale one.
    errno = 0;
    const std::size_t read = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    // A short but nonzero read is still handed on; the end or the error behind it shows at the
    // next call, when nothing more comes.
    if (read == 0) {
      if (std::ferror(file_) != 0) throw ReadError("cannot read " + label_ + ": " + Reason(errno));
      return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + read);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::FILE* file_;
  const std::string& label_;
  std::array<char, kChunk> buffer_{};
};

// Reads another buffer and writes what it reads into a file as it goes.
class CopyingBuffer : public std::streambuf {
 public:
  CopyingBuffer(std::streambuf* source, std::FILE* copy, const std::string& label)
      : source_(source), copy_(copy), label_(label) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A stream without a buffer reads as empty input.
    if (source_ == nullptr) return traits_type::eof();
    const std::streamsize read =
        source_->sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (read <= 0) return traits_type::eof();
    errno = 0;
    // The chunk is written before setg exposes it, so the reader never gets a byte that was not
    // first passed to the copy.
    if (std::fwrite(buffer_.data(), 1, static_cast<std::size_t>(read), copy_) !=
        static_cast<std::size_t>(read)) {
      throw ReadError("cannot keep a copy of " + label_ + ": " + Reason(errno));
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + read);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::streambuf* source_;
  std::FILE* copy_;
  const std::string& label_;
  std::array<char, kChunk> buffer_{};
};

File TemporaryCopy(const std::string& label) {
  File copy(files::TemporaryCFile());
  if (!copy) throw ReadError("cannot make a temporary copy of " + label + ": " + Reason(errno));
  return copy;
}

}  // namespace

// The buffers hold plain pointers to the files and references to the label, so the label and files
// are declared before them and destroyed after them. Being on the heap, the state keeps its
// address when a Rereadable is moved, and those references stay good.
struct Rereadable::State {
  std::string label;
  File source;  // a file that is read only once, while it is copied
  std::optional<FileBuffer> sourceBuffer;
  File file;  // the file itself when it can be read again, else the copy
  std::optional<FileBuffer> reading;
  std::optional<CopyingBuffer> copying;  // during the first reading of what is copied
};

Rereadable::Rereadable(std::unique_ptr<State> state) : state_(std::move(state)) {}

Rereadable::Rereadable(std::istream& once, std::string label) : state_(std::make_unique<State>()) {
  state_->label = std::move(label);
  state_->file = TemporaryCopy(state_->label);
  state_->reading.emplace(state_->file.get(), state_->label);
  // Keeps only a pointer to the stream's buffer: the caller's stream must live until the first
  // reading has ended.
  state_->copying.emplace(once.rdbuf(), state_->file.get(), state_->label);
}

Rereadable Rereadable::Open(const std::string& path, std::string label) {
  // A failed status is neither a directory nor a regular file, so the opening below gets to report
  // the reason.
  std::error_code ignored;
  const std::filesystem::path name = files::PathOf(path);
  const std::filesystem::file_status status = std::filesystem::status(name, ignored);
  // Checked before opening, because on POSIX a directory may open for reading and fail only at the
  // first read.
  if (std::filesystem::is_directory(status))
    throw ReadError("cannot read " + label + ": " + Reason(EISDIR));
  File file(files::OpenCFile(name, "rb"));
  if (!file) throw ReadError("cannot read " + label + ": " + Reason(errno));
  auto state = std::make_unique<State>();
  state->label = std::move(label);
  if (std::filesystem::is_regular_file(status)) {
    state->file = std::move(file);
  } else {
    // A pipe or a device: what the first reading takes is gone from it.
    state->source = std::move(file);
    state->sourceBuffer.emplace(state->source.get(), state->label);
    state->file = TemporaryCopy(state->label);
    state->copying.emplace(&*state->sourceBuffer, state->file.get(), state->label);
  }
  state->reading.emplace(state->file.get(), state->label);
  return Rereadable(std::move(state));
}

Rereadable::Rereadable(Rereadable&&) noexcept = default;
Rereadable& Rereadable::operator=(Rereadable&&) noexcept = default;
Rereadable::~Rereadable() = default;

std::streambuf& Rereadable::First() {
  // While copying, a second call goes on from where the reading stands; otherwise it starts over.
  if (state_->copying) return *state_->copying;
  state_->reading->Restart();
  return *state_->reading;
}

void Rereadable::EndFirst() {
  if (!state_->copying) return;
  // Released from the user down to the used: the copier points to the source buffer, which points
  // to the source file.
  state_->copying.reset();
  state_->sourceBuffer.reset();
  state_->source.reset();
  errno = 0;
  // Buffered writes may fail only when flushed. The error mark is looked at here because Restart
  // clears it.
  if (std::fflush(state_->file.get()) != 0 || std::ferror(state_->file.get()) != 0) {
    throw ReadError("cannot keep a copy of " + state_->label + ": " + Reason(errno));
  }
}

std::streambuf& Rereadable::Again() {
  // The copy holds only what the first reading took, so later readings end where that one stopped.
  if (state_->copying) EndFirst();
  state_->reading->Restart();
  return *state_->reading;
}

}  // namespace estirpe::host::inputs
