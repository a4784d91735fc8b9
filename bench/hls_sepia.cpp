// SPDX-License-Identifier: MIT
// zelAdjustHLS, zelSepia and zelSepiaEx on a 4096 x 4096 photo-like PX_RGB
// bitmap, in place, side by side in one loop with their OpenCV colour
// conversions on the same bytes: cv::cvtColor RGB -> HLS and back for HLS,
// cv::transform with a 3 x 3 matrix for the two sepias. OpenCV runs at the same
// thread count as zel. Each benchmark runs at one thread (/threads:1, the goal
// ratio <= 1.5) and at the default count (/threads:0); counters: threads,
// zel_ms, cv_ms and ratio (zel / OpenCV). "ABOVE GOAL" marks a ratio above
// 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>

#include "common/parallel.h"
#include "zel.h"
#include "zelbase.h"

#ifdef ZEL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kSide = 4096;

BitmapRecord* Photo() {
    static BitmapRecord* b = [] {
        BitmapRecord* p = zelAllockBitmap(PX_RGB, kSide, kSide, 4, nullptr);
        std::mt19937 rng(11);
        for (int y = 0; y < kSide; ++y) {
            uint8_t* q = p->Data + static_cast<size_t>(y) * p->BytesPerLine;
            for (int x = 0; x < kSide; ++x, q += 3) {
                const int n = static_cast<int>(rng() % 17) - 8;
                auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
                q[0] = clamp(30 + x * 200 / kSide + n);
                q[1] = clamp(20 + y * 210 / kSide + n);
                q[2] = clamp(250 - (x + y) * 200 / (2 * kSide) + n);
            }
        }
        return p;
    }();
    return b;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

enum class Op { Hls, Sepia, SepiaEx };

void Color(benchmark::State& state, Op op) {
    const int threads = static_cast<int>(state.range(0));
    zel::SetThreadCount(threads);
    const int used = zel::ThreadCount();
    BitmapRecord* work = zelCloneBitmap(Photo());
    static const ColorRecord tint{255, 200, 150, 0};
    double zelMs = 0, cvMs = 0;
#ifdef ZEL_HAVE_OPENCV
    cv::setNumThreads(used);
    BitmapRecord* src = Photo();
    const cv::Mat in(src->Height, src->Width, CV_8UC3, src->Data, static_cast<size_t>(src->BytesPerLine));
    cv::Mat hls, out;
    const cv::Matx33f sepia(0.30f, 0.59f, 0.11f, 0.30f, 0.59f, 0.11f, 0.30f, 0.59f, 0.11f);
#endif
    for (auto _ : state) {
        // The source changes from call to call in place; restore it outside
        // the timed part so every call sees the photo.
        std::memcpy(work->Data, Photo()->Data, static_cast<size_t>(work->BytesPerLine) * work->Height);
        const auto t0 = std::chrono::steady_clock::now();
        uint16_t code = 0;
        switch (op) {
            case Op::Hls: code = zelAdjustHLS(work, nullptr, 10, 5, -5); break;
            case Op::Sepia: code = zelSepia(work, nullptr, 80); break;
            case Op::SepiaEx: code = zelSepiaEx(work, nullptr, 60, &tint); break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (code != ZEL_OK) state.SkipWithError("zel failed");
        zelMs += Ms(t0, t1);
        state.SetIterationTime(Ms(t0, t1) / 1000.0);
#ifdef ZEL_HAVE_OPENCV
        const auto t2 = std::chrono::steady_clock::now();
        if (op == Op::Hls) {
            cv::cvtColor(in, hls, cv::COLOR_RGB2HLS);
            cv::cvtColor(hls, out, cv::COLOR_HLS2RGB);
        } else {
            cv::transform(in, out, sepia);
        }
        benchmark::DoNotOptimize(out.data);
        const auto t3 = std::chrono::steady_clock::now();
        cvMs += Ms(t2, t3);
#endif
    }
    zelFreeBitmap(work);
    const double n = static_cast<double>(state.iterations());
    state.counters["threads"] = used;
    state.counters["zel_ms"] = zelMs / n;
#ifdef ZEL_HAVE_OPENCV
    state.counters["cv_ms"] = cvMs / n;
    state.counters["ratio"] = zelMs / cvMs;
    state.SetLabel(zelMs / cvMs > 1.5 ? "ABOVE GOAL" : "");
#endif
    zel::SetThreadCount(0);
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

BENCHMARK_CAPTURE(Color, hls, Op::Hls)->Apply(Args);
BENCHMARK_CAPTURE(Color, sepia, Op::Sepia)->Apply(Args);
BENCHMARK_CAPTURE(Color, sepia_ex, Op::SepiaEx)->Apply(Args);

}  // namespace
