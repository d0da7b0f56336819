// The machine-level picture routines against a plain memcpy of the same bytes, the limit a
// byte loop is measured against: DESSCR unpacking the title screen (16384 bytes out), PUTSCR
// copying a picture to the screen (16384 bytes) and WINXOR drawing the big beast (658 bytes).
//   estirpe_routines [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/Images.h"
#include "graphics/BankMap.h"
#include "graphics/Blitter.h"
#include "graphics/Desscr.h"
#include "graphics/LoadImageFile.h"
#include "graphics/Putscr.h"
#include "host/headless/HeadlessHost.h"
#include "platform/Machine.h"

namespace {

using namespace estirpe;

// The built data: the graphics file unpacked at the bank's start, the title screen's packed
// data in the packed-file buffer, and its picture unpacked in the picture area.
struct Loaded {
  Loaded() : host({}), machine(host, {ESTIRPE_BUILT_DATA, 1}) {
    graphics::LoadImageFile(machine, ".\\T3.CMP", graphics::kPackedFileBuffer);
    graphics::DESSCR(machine.Bank(), graphics::kPackedFileBuffer, graphics::kLineOffsetTable);
    graphics::LoadImageFile(machine, ".\\T2.CMP", graphics::kPackedFileBuffer);
    graphics::DESSCR(machine.Bank(), graphics::kPackedFileBuffer, graphics::kPictureArea);
  }
  host::headless::HeadlessHost host;
  platform::Machine machine;
};

Loaded& Data() {
  static Loaded loaded;
  return loaded;
}

void Desscr(benchmark::State& state) {
  platform::Memory& bank = Data().machine.Bank();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
    graphics::DESSCR(bank, graphics::kPackedFileBuffer, graphics::kPictureArea);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * graphics::kUnpackedPictureSize);
}

void Putscr(benchmark::State& state) {
  const platform::Memory& bank = Data().machine.Bank();
  platform::VideoMemory video;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
    graphics::PUTSCR(bank, video, graphics::kPictureArea);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * graphics::kUnpackedPictureSize);
}

void Winxor(benchmark::State& state) {
  const platform::Memory& bank = Data().machine.Bank();
  platform::VideoMemory video;
  const game::Image beast = game::kBigBeastRight;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
    graphics::WINXOR(bank, video, 100, 30, beast.lines, beast.words, beast.offset);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{2} * beast.lines * beast.words);
}

void Memcpy(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> from(bytes, 0x5A);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

BENCHMARK(Desscr);
BENCHMARK(Putscr);
BENCHMARK(Memcpy)->Arg(graphics::kUnpackedPictureSize);
BENCHMARK(Winxor);
BENCHMARK(Memcpy)->Arg(std::int64_t{2} * game::kBigBeastRight.lines * game::kBigBeastRight.words);

}  // namespace

BENCHMARK_MAIN();
