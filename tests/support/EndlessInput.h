#pragma once
// An input without end, as /dev/zero is: what it starts with, then `fill` for ever. It counts
// what a reader took, so that a test can tell a reader that stopped at its limit.

#include <cstddef>
#include <streambuf>
#include <string>

namespace estirpe::testing {

class EndlessInput : public std::streambuf {
 public:
  explicit EndlessInput(char fill, std::string start = "")
      : start_(std::move(start)), fill_(fill) {}
  std::size_t Taken() const { return taken_; }

 protected:
  int_type underflow() override {
    if (taken_ < start_.size()) {
      chunk_.assign(start_, taken_);
    } else {
      chunk_.assign(4096, fill_);
    }
    taken_ += chunk_.size();
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  std::string start_;
  char fill_;
  std::string chunk_;
  std::size_t taken_ = 0;
};

}  // namespace estirpe::testing
