// SPDX-License-Identifier: MIT
// Drawing throughput on a 1024 x 768 bitmap: thin and wide lines, a scanned
// polygon fill, and circle fills, on a one-byte (grey) and a three-byte (RGB)
// pen.
#include <benchmark/benchmark.h>

#include <vector>

#include <memory>

#include "zel.h"
#include "zelbase.h"

namespace {

const ColorRecord kColor{200, 40, 90, 255};

struct Free {
    void operator()(BitmapRecord* b) const { zelFreeBitmap(b); }
};
using Bitmap = std::unique_ptr<BitmapRecord, Free>;

// A zeroed bitmap with a one-byte (grey) or three-byte (RGB) pixel.
Bitmap Canvas(const benchmark::State& state) {
    return Bitmap(zelAllockBitmap(state.range(0) == 1 ? PX_GREY : PX_RGB, 1024, 768, 4, nullptr));
}

void BM_ThinLines(benchmark::State& state) {
    Bitmap b = Canvas(state);
    for (auto _ : state)
        for (int k = 0; k < 64; ++k) zelDrawLineColor(b.get(), 0, k * 12, 1023, 767 - k * 12, 1, &kColor, 0, nullptr);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_ThinLines)->Arg(1)->Arg(3);

void BM_WideLines(benchmark::State& state) {
    Bitmap b = Canvas(state);
    for (auto _ : state)
        for (int k = 0; k < 16; ++k) zelDrawLineColor(b.get(), 0, k * 48, 1023, 767 - k * 48, 9, &kColor, 0, nullptr);
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_WideLines)->Arg(1)->Arg(3);

void BM_PolygonFill(benchmark::State& state) {
    Bitmap b = Canvas(state);
    const std::vector<ZelPoint> star = {{512, 0}, {812, 767}, {30, 280}, {994, 280}, {212, 767}};
    for (auto _ : state)
        zelDrawPolygonColor(b.get(), star.data(), static_cast<int32_t>(star.size()), &kColor, 1, nullptr, 0, nullptr);
    state.SetBytesProcessed(state.iterations() * b->BytesPerLine * b->Height);
}
BENCHMARK(BM_PolygonFill)->Arg(1)->Arg(3);

void BM_CircleFill(benchmark::State& state) {
    Bitmap b = Canvas(state);
    for (auto _ : state) zelDrawCircleColor(b.get(), 512, 384, 380, &kColor, 1, nullptr, 0, nullptr);
    state.SetBytesProcessed(state.iterations() * b->BytesPerLine * b->Height);
}
BENCHMARK(BM_CircleFill)->Arg(1)->Arg(3);

}  // namespace
