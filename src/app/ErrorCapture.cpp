#include "app/ErrorCapture.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace estirpe::app {

ErrorCapture::ErrorCapture(std::ostream& stream)
    : stream_(stream), tee_(stream.rdbuf(), kept_), old_(stream.rdbuf(&tee_)) {}

ErrorCapture::~ErrorCapture() {
  stream_.rdbuf(old_);
}

std::string ErrorCapture::Text() const {
  std::istringstream lines(kept_);
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("estirpe: note:", 0) == 0 || line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

ErrorCapture::Tee::int_type ErrorCapture::Tee::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  xsputn(&byte, 1);
  return c;
}

std::streamsize ErrorCapture::Tee::xsputn(const char* text, std::streamsize count) {
  // A stream that leads nowhere (no console) fails its writes: what is kept is written all the
  // same.
  if (next_ != nullptr) static_cast<void>(next_->sputn(text, count));
  const std::size_t room = kMaxKept - std::min(kMaxKept, kept_.size());
  kept_.append(text, std::min(room, static_cast<std::size_t>(count)));
  return count;
}

int ErrorCapture::Tee::sync() {
  if (next_ != nullptr) static_cast<void>(next_->pubsync());
  return 0;
}

}  // namespace estirpe::app
