// SPDX-License-Identifier: MIT
// The interchange's pixel paths on a 4096 x 4096 picture, side by side with a
// memcpy of the same bytes into fresh memory (malloc, copy, free each time):
// packed DIBs written from every colour order and read back, and a DIB
// section round trip. Counters: zel_ms, memcpy_ms and ratio (zel / memcpy;
// the goal is at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "platform/memory.h"
#include "win/dib_section.h"
#include "zel.h"
#include "zelbase.h"

namespace {

// Each benchmark builds a noise bitmap, hands a conversion to SideBySide as a callback and frees
// the bitmap once the loop is over. SideBySide runs the callback and the reference copy in the
// same iteration, so both meet the same machine load, and passes only the callback's time to the
// benchmark library; the registrations need UseManualTime for that reason. The write and section
// callbacks create and release their result inside the timed part. ReadDib makes its DIB once
// beforehand and keeps it locked through the loop.
constexpr int kSide = 4096;

// The fixed seed gives the same bytes on every run. The origin is changed after the fill and moves
// no rows, so both orientations hold identical memory and differ only in how it is interpreted.
BitmapRecord* Picture(uint16_t type, bool bottomUp) {
    BitmapRecord* b = zelAllockBitmap(type, kSide, kSide, 4, nullptr);
    std::mt19937 rng(1);
    for (size_t i = 0; i < static_cast<size_t>(b->BytesPerLine) * b->Height; ++i) b->Data[i] = static_cast<uint8_t>(rng());
    if (bottomUp) b->Origin = ZEL_ORIGIN_BOTTOM_UP;
    return b;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Times call() against a fresh-memory copy of `bytes` bytes from `from`.
void SideBySide(benchmark::State& state, const uint8_t* from, size_t bytes, const std::function<void()>& call) {
    double zelTime = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        const auto t1 = std::chrono::steady_clock::now();
        // Allocating and freeing inside the timed span makes the copy pay for fresh memory, as a
        // conversion does when it allocates its result.
        void* fresh = std::malloc(bytes);
        std::memcpy(fresh, from, bytes);
        // Without this the compiler could drop the allocation and the copy, since nothing reads
        // the block.
        benchmark::DoNotOptimize(fresh);
        std::free(fresh);
        const auto t2 = std::chrono::steady_clock::now();
        zelTime += Seconds(t0, t1);
        copyTime += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["zel_ms"] = 1000 * zelTime / n;
    state.counters["memcpy_ms"] = 1000 * copyTime / n;
    // Both sums cover the same iterations, so the ratio of totals equals the ratio of means: 30 ms
    // against 20 ms gives 1.5.
    state.counters["ratio"] = zelTime / copyTime;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void WriteDib(benchmark::State& state, uint16_t type, bool bottomUp) {
    BitmapRecord* b = Picture(type, bottomUp);
    // The reference copy has the size of the source's pixel buffer, whatever layout the DIB gets,
    // so four-byte types are compared with a larger copy than three-byte ones.
    SideBySide(state, b->Data, static_cast<size_t>(b->BytesPerLine) * b->Height, [b] {
        HGLOBAL dib = nullptr;
        zelConvertBitmapIntoDIB(b, &dib);
        zel::platform::FreeBlock(dib);
    });
    zelFreeBitmap(b);
}
void BM_WriteDibBgrOnePiece(benchmark::State& s) { WriteDib(s, PX_BGR, true); }
void BM_WriteDibBgrTopDown(benchmark::State& s) { WriteDib(s, PX_BGR, false); }
void BM_WriteDibRgb(benchmark::State& s) { WriteDib(s, PX_RGB, false); }
void BM_WriteDibRgba(benchmark::State& s) { WriteDib(s, PX_RGBA, false); }
void BM_WriteDibArgb(benchmark::State& s) { WriteDib(s, PX_ARGB, true); }
BENCHMARK(BM_WriteDibBgrOnePiece)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDibBgrTopDown)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDibRgb)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDibRgba)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDibArgb)->UseManualTime()->Unit(benchmark::kMillisecond);

void ReadDib(benchmark::State& state, uint16_t type) {
    BitmapRecord* b = Picture(type, true);
    HGLOBAL dib = nullptr;
    zelConvertBitmapIntoDIB(b, &dib);
    // SideBySide reads through this pointer in every iteration, so the lock is held until the loop
    // has ended and is released before the block is freed.
    const uint8_t* bytes = static_cast<const uint8_t*>(zel::platform::LockBlock(dib));
    SideBySide(state, bytes, zel::platform::BlockSize(dib), [dib] {
        BitmapRecord* out = nullptr;
        zelConvertDIBIntoBitmap(dib, &out);
        zelFreeBitmap(out);
    });
    zel::platform::UnlockBlock(dib);
    zel::platform::FreeBlock(dib);
    zelFreeBitmap(b);
}
void BM_ReadDib24(benchmark::State& s) { ReadDib(s, PX_BGR); }
void BM_ReadDib32(benchmark::State& s) { ReadDib(s, PX_BGRA); }
BENCHMARK(BM_ReadDib24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDib32)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DibSectionRoundTripRgb(benchmark::State& state) {
    BitmapRecord* b = Picture(PX_RGB, false);
    SideBySide(state, b->Data, 2 * static_cast<size_t>(b->BytesPerLine) * b->Height, [b] {
        HBITMAP section = nullptr;
        uint8_t* bits = nullptr;
        zel::win::BitmapToDibSection(b, &section, &bits);
        zel::win::DibSectionToBitmap(bits, b);
        // The section goes last because the call before it still reads through bits.
        zel::platform::DeleteGdiObject(section);
    });
    zelFreeBitmap(b);
}
BENCHMARK(BM_DibSectionRoundTripRgb)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
