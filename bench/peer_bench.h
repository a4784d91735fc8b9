// Side-by-side runs of a zel filter and its OpenCV peer on the same 4096 x 4096
// PX_RGB or PX_GREY bitmap of random bytes (single-threaded OpenCV, replicated
// borders). The time Google Benchmark reports is zel's, with a destination, so
// it includes the result bitmap the base library allocates and zeroes.
// Counters: zel_ms; result_ms, the allocation and release of such a result
// alone; and, with OpenCV installed, opencv_ms (writing into an output it
// reuses), opencv_fresh_ms (into a fresh output each call, as zel does), and
// the ratios zel / OpenCV (below 1: zel is faster): ratio, ratio_fresh, and
// ratio_compute (zel without result_ms against opencv_ms).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "zel.h"
#include "zelbase.h"

#ifdef ZEL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace peerbench {

constexpr int kSide = 4096;

inline BitmapRecord* MakeSource(uint16_t type) {
    BitmapRecord* b = zelAllockBitmap(type, kSide, kSide, 4, nullptr);
    std::mt19937 rng(42);
    const size_t n = static_cast<size_t>(b->BytesPerLine) * b->Height;
    for (size_t i = 0; i < n; i += 4) {
        const uint32_t v = rng();
        std::memcpy(b->Data + i, &v, n - i < 4 ? n - i : 4);
    }
    if (type == PX_GREY) b->ColorCount = 256;
    return b;
}

// One source per type for the whole run.
inline BitmapRecord* Source(uint16_t type) {
    static BitmapRecord* rgb = MakeSource(PX_RGB);
    static BitmapRecord* grey = MakeSource(PX_GREY);
    return type == PX_RGB ? rgb : grey;
}

using ZelCall = std::function<uint16_t(BitmapRecord*, BitmapRecord**)>;
#ifdef ZEL_HAVE_OPENCV
using CvCall = std::function<void(const cv::Mat&, cv::Mat&)>;
inline cv::Mat View(BitmapRecord* b) {
    return cv::Mat(b->Height, b->Width, b->PixelType == PX_RGB ? CV_8UC3 : CV_8UC1, b->Data,
                   static_cast<size_t>(b->BytesPerLine));
}
#else
using CvCall = std::function<void()>;  // never called: there is no peer
#endif

inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The benchmark body; peer may be empty (zel alone).
inline void Run(benchmark::State& state, uint16_t type, const ZelCall& zel, const CvCall& peer) {
    BitmapRecord* src = Source(type);
    double zelTime = 0, cvTime = 0, cvFreshTime = 0;
#ifdef ZEL_HAVE_OPENCV
    cv::setNumThreads(1);
    const cv::Mat in = View(src);
    cv::Mat out;
#else
    (void)peer;
#endif
    for (auto _ : state) {
        BitmapRecord* dst = nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        const uint16_t code = zel(src, &dst);
        const auto t1 = std::chrono::steady_clock::now();
        if (code != ZEL_OK) state.SkipWithError("zel failed");
        zelFreeBitmap(dst);
        zelTime += Seconds(t0, t1);
        state.SetIterationTime(Seconds(t0, t1));
#ifdef ZEL_HAVE_OPENCV
        if (peer) {
            const auto t2 = std::chrono::steady_clock::now();
            peer(in, out);
            const auto t3 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(out.data);
            cv::Mat fresh;
            peer(in, fresh);
            const auto t4 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(fresh.data);
            cvTime += Seconds(t2, t3);
            cvFreshTime += Seconds(t3, t4);
        }
#endif
    }
    const double n = static_cast<double>(state.iterations());
    double result = 1e9;
    for (int i = 0; i < 3; ++i) {
        WorkBitmap w;
        const auto a = std::chrono::steady_clock::now();
        if (zofAllockEx(&w, src->PixelType, src->RowAlignment, src->Width, src->Height, 8)) zofFree(&w);
        result = std::min(result, Seconds(a, std::chrono::steady_clock::now()));
    }
    state.counters["zel_ms"] = 1000 * zelTime / n;
    state.counters["result_ms"] = 1000 * result;
    if (cvTime > 0) {
        state.counters["opencv_ms"] = 1000 * cvTime / n;
        state.counters["opencv_fresh_ms"] = 1000 * cvFreshTime / n;
        state.counters["ratio"] = zelTime / cvTime;
        state.counters["ratio_fresh"] = zelTime / cvFreshTime;
        state.counters["ratio_compute"] = (zelTime / n - result) / (cvTime / n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * (type == PX_RGB ? 3 : 1));
}

}  // namespace peerbench
