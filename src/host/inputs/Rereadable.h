#pragma once
// An input read more than once with memory that does not grow with its length: once to check
// all of it before a run, then again, line by line, as the run goes. A file that can be read
// only once (a pipe, a device) is copied, as the first reading goes, into an anonymous
// temporary file, which the later readings read instead.

#include <cstdio>
#include <istream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace estirpe::host::inputs {

// The input, or the copy kept of it, could not be read or written on the way.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Rereadable {
 public:
  // Opens a file; `label` names it in messages ("script run.txt"). Throws ReadError "cannot read
  // LABEL: REASON" when it cannot be opened, a directory included.
  static Rereadable Open(const std::string& path, std::string label);  // path: UTF-8
  // A stream that can be read only once, from where it stands: a test's or a page's text.
  Rereadable(std::istream& once, std::string label);

  Rereadable(Rereadable&&) noexcept;
  Rereadable& operator=(Rereadable&&) noexcept;
  ~Rereadable();

  // The first reading. Its buffer throws ReadError when the input cannot be read, or the copy
  // cannot be written.
  std::streambuf& First();
  // Ends the first reading: throws ReadError when what was read could not all be kept.
  void EndFirst();
  // Another reading from the start, after the first has ended; it replaces any earlier one.
  std::streambuf& Again();

 private:
  struct State;
  explicit Rereadable(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace estirpe::host::inputs
