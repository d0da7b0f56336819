#include <utility>

#include "host/files/SystemFiles.h"

namespace estirpe::host::files::system {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Descriptor::Close() {
  if (fd_ < 0) return 0;
  return CloseNumber(std::exchange(fd_, -1));
}

void Descriptor::Reset() noexcept {
  if (fd_ >= 0) static_cast<void>(CloseNumber(fd_));
  fd_ = -1;
}

}  // namespace estirpe::host::files::system
