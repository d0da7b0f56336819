#pragma once
// An output file as a std::ostream, for text written a line at a time that must be readable
// while it grows (a recording): the file is written in place, and every flush of the stream
// puts what it holds into the file. A failure throws the file's OutputError from the write or
// the flush that met it, naming the file and the system's reason.

#include <filesystem>
#include <ostream>
#include <streambuf>

#include "host/files/OutputFile.h"

namespace estirpe::host::files {

class OutputStream : public std::ostream {
 public:
  explicit OutputStream(const std::filesystem::path& path) : std::ostream(nullptr), buffer_(path) {
    rdbuf(&buffer_);
    // The file's own error comes through, not a stream's state that says nothing of why.
    exceptions(std::ios::badbit);
  }

  // Puts the rest in the file and closes it; nothing more after that. Does nothing once a
  // write has failed: that failure was the file's end, and was reported then.
  void Finish() {
    if (buffer_.file.Open()) buffer_.file.Finish();
  }

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(const std::filesystem::path& path)
        : file(path, OutputFile::Placement::kInPlace) {}
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
      const char byte = traits_type::to_char_type(c);
      file.Write(std::string_view(&byte, 1));
      return c;
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
      file.Write(std::string_view(bytes, static_cast<std::size_t>(count)));
      return count;
    }
    int sync() override {
      file.Push();
      return 0;
    }
    OutputFile file;
  };

  Buffer buffer_;
};

}  // namespace estirpe::host::files
