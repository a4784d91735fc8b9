// SPDX-License-Identifier: MIT
// The base library's heavier services: PNG and JPEG loading (natural type and
// converted to a bottom-up PX_BGRA DIB layout) and zofResize down and up, on a
// 2048 x 2048 photo-like PX_RGB bitmap.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zelbase.h"

namespace {

// Fills every byte of each row's pixels, so one pattern serves any pixel type. The product is
// taken before the shift: byte 10 of row 2 is (70 + 6) ^ (20 >> 9) = 76. The caller frees the
// result.
BitmapRecord* Picture(uint16_t type, int32_t size) {
    BitmapRecord* b = zelAllockBitmap(type, size, size, 4, nullptr);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t i = 0; i < size * b->BytesPerPixel; ++i)
            b->Data[static_cast<size_t>(y) * b->BytesPerLine + i] = static_cast<uint8_t>((i * 7 + y * 3) ^ (i * y >> 9));
    return b;
}

// The path depends on the format alone, so both PNG benchmarks write the same file in turn, and
// both JPEG ones likewise; Load removes it when its loop ends.
std::string SavedFile(int format) {
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             (format == ZELBASE_FORMAT_PNG ? "/zel_bench_base.png" : "/zel_bench_base.jpg");
    BitmapRecord* b = Picture(PX_RGB, 2048);
    zelSaveBitmap(path.c_str(), b, format, 90);
    zelFreeBitmap(b);
    return path;
}

void Load(benchmark::State& state, int format, uint16_t pixelType) {
    // Encoding happens before the timed loop, so only loading and freeing are measured.
    const std::string path = SavedFile(format);
    LoadParameters p;
    std::memset(&p, 0, sizeof p);
    p.PixelType = pixelType;
    // A pixelType of 0 asks for the natural type and leaves the origin at 0; only the converted
    // runs request bottom-up rows.
    p.Origin = pixelType ? ZEL_ORIGIN_BOTTOM_UP : 0;
    p.RowAlignment = 4;
    for (auto _ : state) {
        BitmapRecord* b = nullptr;
        if (zelLoadBitmap(path.c_str(), &b, &p, nullptr) != 0) state.SkipWithError("load failed");
        zelFreeBitmap(b);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
void BM_LoadPng(benchmark::State& s) { Load(s, ZELBASE_FORMAT_PNG, 0); }
void BM_LoadPngAsBgra(benchmark::State& s) { Load(s, ZELBASE_FORMAT_PNG, PX_BGRA); }
void BM_LoadJpeg(benchmark::State& s) { Load(s, ZELBASE_FORMAT_JPEG, 0); }
void BM_LoadJpegAsBgra(benchmark::State& s) { Load(s, ZELBASE_FORMAT_JPEG, PX_BGRA); }
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPngAsBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpegAsBgra)->Unit(benchmark::kMillisecond);

// The first argument is the pixel type, the second the side of the square result.
void BM_Resize(benchmark::State& state) {
    BitmapRecord* b = Picture(static_cast<uint16_t>(state.range(0)), 2048);
    WorkBitmap s;
    std::memset(&s, 0, sizeof s);
    s.Width = b->Width;
    s.Height = b->Height;
    s.BytesPerLine = b->BytesPerLine;
    s.PixelType = b->PixelType;
    s.BytesPerPixel = b->BytesPerPixel;
    s.BitsPerComponent = b->BitsPerComponent;
    s.ComponentsPerPixel = b->ComponentsPerPixel;
    s.RowAlignment = b->RowAlignment;
    // Pixels and colour map are borrowed from b, so b must outlive the loop, and s is never passed
    // to zofFree.
    s.Data = b->Data;
    s.ColorMap = b->ColorMap;
    const int32_t to = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        WorkBitmap d;
        zofResize(&s, &d, to, to, 0);
        if (d.Data == nullptr) state.SkipWithError("resize failed");
        zofFree(&d);
    }
    zelFreeBitmap(b);
    // Throughput counts output pixels: a side of 3000 gives 9,000,000 per iteration, whatever the
    // source size.
    state.SetItemsProcessed(state.iterations() * to * to);
}
BENCHMARK(BM_Resize)
    ->Args({PX_RGB, 1024})
    ->Args({PX_RGB, 1980})
    ->Args({PX_RGB, 3000})
    ->Args({PX_BGRA, 1024})
    ->Args({PX_INDEXED, 1024})
    ->Unit(benchmark::kMillisecond);

}  // namespace
