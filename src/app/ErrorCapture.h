#pragma once
// What the program says on its standard error, kept as well as written, so that a program
// started with no console (a double click, a shortcut) can still show its error to the player.

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

namespace estirpe::app {

class ErrorCapture {
 public:
  // Keeps what is written to `stream` from now on, and writes it on as before.
  explicit ErrorCapture(std::ostream& stream);
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // What was written since the last Forget, without the notes ("estirpe: note: ..."), which
  // tell and do not explain a failure; the first few kilobytes at most.
  std::string Text() const;
  // What was written so far has been shown to the player already.
  void Forget() { kept_.clear(); }

 private:
  class Tee : public std::streambuf {
   public:
    Tee(std::streambuf* next, std::string& kept) : next_(next), kept_(kept) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    std::streambuf* next_;
    std::string& kept_;
  };

  static constexpr std::size_t kMaxKept = 4096;

  std::ostream& stream_;
  std::string kept_;
  Tee tee_;
  std::streambuf* old_;
};

}  // namespace estirpe::app
