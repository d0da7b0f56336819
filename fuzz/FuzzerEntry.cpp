// libFuzzer's entry, built once for each target with ESTIRPE_FUZZ_TARGET naming it.

#include "Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return estirpe::fuzz::ESTIRPE_FUZZ_TARGET(data, size);
}
