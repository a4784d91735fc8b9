// SPDX-License-Identifier: MIT
// Lookup-table operations (zelBrightness through the single-table engine,
// zelBalance through the three-table engine) on 4096 x 4096 photo-like PX_RGB
// and PX_GREY bitmaps, in place and with a destination, side by side in one
// loop with:
//   - cv::LUT into an output it reuses (the peer with a destination) and onto
//     the source itself (in place), with OpenCV at the same thread count;
//   - memcpy of the same pixel bytes, on one thread and cut into the same row
//     bands over the pool (the multi-threaded copy).
// Each benchmark runs at one thread (/threads:1) and at the default count
// (/threads:0 = ThreadCount()); counters: threads, zel_ms, lut_ms, memcpy_ms,
// and the ratios vs_lut and vs_memcpy (zel / peer; goals: vs_lut <= 1.0 and,
// at one thread, vs_memcpy <= 3.0; at default threads vs_memcpy <= 2.0).
// A line "above goal" is marked in the label.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/parallel.h"
#include "zel.h"
#include "zelbase.h"

#ifdef ZEL_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

constexpr int kSide = 4096;

BitmapRecord* MakePhoto(uint16_t type) {
    BitmapRecord* b = zelAllockBitmap(type, kSide, kSide, 4, nullptr);
    std::mt19937 rng(7);
    const int bpp = b->BytesPerPixel;
    for (int y = 0; y < kSide; ++y) {
        uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        for (int x = 0; x < kSide; ++x, p += bpp) {
            const int n = static_cast<int>(rng() % 9) - 4;
            auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clamp(40 + x * 180 / kSide + n);
            if (bpp == 3) {
                p[1] = clamp(30 + y * 200 / kSide + n);
                p[2] = clamp(60 + (x + y) * 120 / (2 * kSide) + n);
            }
        }
    }
    if (type == PX_GREY) b->ColorCount = 256;
    return b;
}

BitmapRecord* Source(uint16_t type) {
    static BitmapRecord* rgb = MakePhoto(PX_RGB);
    static BitmapRecord* grey = MakePhoto(PX_GREY);
    return type == PX_RGB ? rgb : grey;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The same bytes copied in the row bands of the pool.
void BandedCopy(uint8_t* to, const uint8_t* from, size_t rowBytes, int64_t rows) {
    zel::ParallelRows(rows, 1, [&](int64_t first, int64_t last) {
        std::memcpy(to + first * rowBytes, from + first * rowBytes, static_cast<size_t>(last - first) * rowBytes);
    });
}

// range(0): thread count (0 = default); range(1): 1 with a destination.
void Lookup(benchmark::State& state, uint16_t type, bool three) {
    const int threads = static_cast<int>(state.range(0));
    const bool withDestination = state.range(1) != 0;
    zel::SetThreadCount(threads);
    const int used = zel::ThreadCount();
    BitmapRecord* src = Source(type);
    BitmapRecord* work = zelCloneBitmap(src);  // changed in place, again and again
    const size_t rowBytes = static_cast<size_t>(src->BytesPerLine);
    const size_t bytes = rowBytes * src->Height;
    std::vector<uint8_t> copy(bytes);
    static const ColorRecord offsets{20, 65526, 7, 0};  // +20, -10, +7

    double zelMs = 0, lutMs = 0, copyMs = 0;
#ifdef ZEL_HAVE_OPENCV
    cv::setNumThreads(used);
    const int cvType = type == PX_RGB ? CV_8UC3 : CV_8UC1;
    cv::Mat in(src->Height, src->Width, cvType, src->Data, rowBytes);
    cv::Mat inPlace(work->Height, work->Width, cvType, work->Data, rowBytes);
    cv::Mat lut(1, 256, type == PX_RGB ? CV_8UC3 : CV_8UC1);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < lut.channels(); ++k) lut.data[i * lut.channels() + k] = static_cast<uint8_t>(255 - i + k);
    cv::Mat out;
    cv::LUT(in, lut, out);
#endif
    for (auto _ : state) {
        BitmapRecord* dst = nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        const uint16_t code = three ? zelBalance(withDestination ? src : work, withDestination ? &dst : nullptr, &offsets)
                                    : zelBrightness(withDestination ? src : work, withDestination ? &dst : nullptr, 20);
        const auto t1 = std::chrono::steady_clock::now();
        if (code != ZEL_OK) state.SkipWithError("zel failed");
        zelFreeBitmap(dst);
        zelMs += Ms(t0, t1);
        state.SetIterationTime(Ms(t0, t1) / 1000.0);
        const auto t2 = std::chrono::steady_clock::now();
        if (used == 1)
            std::memcpy(copy.data(), src->Data, bytes);
        else
            BandedCopy(copy.data(), src->Data, rowBytes, src->Height);
        benchmark::ClobberMemory();
        const auto t3 = std::chrono::steady_clock::now();
        copyMs += Ms(t2, t3);
#ifdef ZEL_HAVE_OPENCV
        const auto t4 = std::chrono::steady_clock::now();
        if (withDestination)
            cv::LUT(in, lut, out);
        else
            cv::LUT(inPlace, lut, inPlace);
        benchmark::DoNotOptimize(out.data);
        const auto t5 = std::chrono::steady_clock::now();
        lutMs += Ms(t4, t5);
#endif
    }
    zelFreeBitmap(work);
    const double n = static_cast<double>(state.iterations());
    state.counters["threads"] = used;
    state.counters["zel_ms"] = zelMs / n;
    state.counters["memcpy_ms"] = copyMs / n;
    state.counters["vs_memcpy"] = zelMs / copyMs;
    bool above = zelMs / copyMs > (used == 1 ? 3.0 : 2.0);
#ifdef ZEL_HAVE_OPENCV
    state.counters["lut_ms"] = lutMs / n;
    state.counters["vs_lut"] = zelMs / lutMs;
    above = above || zelMs / lutMs > 1.0;
#endif
    state.SetLabel(above ? "ABOVE GOAL" : "");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    zel::SetThreadCount(0);
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"threads", "dst"});
    for (int threads : {1, 0})
        for (int dst : {0, 1}) b->Args({threads, dst});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

BENCHMARK_CAPTURE(Lookup, grey_single, PX_GREY, false)->Apply(Args);
BENCHMARK_CAPTURE(Lookup, rgb_single, PX_RGB, false)->Apply(Args);
BENCHMARK_CAPTURE(Lookup, grey_three, PX_GREY, true)->Apply(Args);
BENCHMARK_CAPTURE(Lookup, rgb_three, PX_RGB, true)->Apply(Args);

}  // namespace

namespace {

// Where splitting starts to pay: zelBrightness in place on grey bitmaps 4096
// pixels wide and range(1) rows, cut into bands whatever their size
// (SetSplitAllWork), at range(0) threads. Compare the rows of one thread with
// those of two and four: the split pays from the height at which they are
// faster (kMinBandBytes in core/parallel.h).
void Split(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    zel::SetThreadCount(threads);
    zel::SetSplitAllWork(true);
    BitmapRecord* b = zelAllockBitmap(PX_GREY, kSide, rows, 4, nullptr);
    b->ColorCount = 256;
    std::memset(b->Data, 90, static_cast<size_t>(b->BytesPerLine) * rows);
    for (auto _ : state) benchmark::DoNotOptimize(zelBrightness(b, nullptr, 1));
    zelFreeBitmap(b);
    zel::SetSplitAllWork(false);
    zel::SetThreadCount(0);
    state.counters["bytes"] = static_cast<double>(kSide) * rows;
}
BENCHMARK(Split)
    ->ArgNames({"threads", "rows"})
    ->ArgsProduct({{1, 2, 4}, {4, 16, 64, 256, 1024}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
