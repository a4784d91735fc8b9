// SPDX-License-Identifier: MIT
// The two lookup-table engines on 4096 x 4096 PX_RGB and PX_RGBA bitmaps,
// beside memcpy of the same buffer (the floor any per-pixel pass is measured
// against). In place, so no result allocation is timed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/engines.h"
#include "common/records.h"
#include "support/bitmaps.h"

namespace {

// Times passes over a large random bitmap of two pixel types: a plain copy, one 256-byte table and
// a 768-byte table. The table runs fill a WorkBitmap once before the loop, then each iteration
// works on the pixels the last one left. All count whole lines as their bytes, so their rates
// compare directly.
constexpr int32_t kSide = 4096;

zeltest::Bitmap Source(uint16_t type) { return zeltest::RandomBitmap(type, kSide, kSide, 7, 4); }

void Memcpy(benchmark::State& state, uint16_t type) {
    zeltest::Bitmap b = Source(type);
    const size_t bytes = static_cast<size_t>(b->BytesPerLine) * b->Height;
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), b->Data, bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void SingleTable(benchmark::State& state, uint16_t type) {
    zeltest::Bitmap b = Source(type);
    WorkBitmap S;
    zel::ToWorkBitmap(&S, b.get());
    uint8_t T[256];
    // This table undoes itself: 0 becomes 255, then 0 again, so repeated in-place passes never
    // collapse the image to one value.
    for (int v = 0; v < 256; ++v) T[v] = static_cast<uint8_t>(255 - v);
    for (auto _ : state) benchmark::DoNotOptimize(zel::SingleTableEngine(&S, nullptr, nullptr, T));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b->BytesPerLine * b->Height);
}

void ThreeTable(benchmark::State& state, uint16_t type) {
    zeltest::Bitmap b = Source(type);
    WorkBitmap S;
    zel::ToWorkBitmap(&S, b.get());
    uint8_t T[768];
    // 7 is odd, so each 256-byte part holds every byte value once and repeated passes merge no
    // values. 7 * 256 is a multiple of 256, so the three parts are equal: T[0] and T[256] are both
    // 3.
    for (int v = 0; v < 768; ++v) T[v] = static_cast<uint8_t>(v * 7 + 3);
    for (auto _ : state) benchmark::DoNotOptimize(zel::ThreeTableEngine(&S, nullptr, nullptr, T));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b->BytesPerLine * b->Height);
}

BENCHMARK_CAPTURE(Memcpy, rgb, PX_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SingleTable, rgb, PX_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ThreeTable, rgb, PX_RGB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, rgba, PX_RGBA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SingleTable, rgba, PX_RGBA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ThreeTable, rgba, PX_RGBA)->Unit(benchmark::kMillisecond);

}  // namespace
