// SPDX-License-Identifier: MIT
// Rank and noise filters and the filter frame's own cost on 4096 x 4096
// PX_RGB, PX_GREY and PX_RGBA bitmaps, side by side with OpenCV on the same
// bytes when it is installed: dilate/erode of the same size for maximum and
// minimum, medianBlur of the same size for the box median (even sizes against
// the next odd size) and the cross median, filter2D 5 x 5 for the noise
// reduction, and the 3 x 3 dilate for the frame with a trivial kernel.
//
// Each benchmark runs at one thread (".../t1") and at both libraries' default
// thread counts (".../tdefault"); the runner and its counters are those of
// side_by_side.h.
//
// MedianBox7_12MP_speedup: median 7 on a 4000 x 3000 PX_RGB photo at 1 thread
// and at k = min(8, cores) threads; counter speedup, goal 0.75 k.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "core/frame.h"
#include "common/parallel.h"
#include "filters/filter_frame.h"
#include "zel.h"
#include "zelbase.h"

#include "peer_bench.h"
#include "side_by_side.h"

namespace {

using namespace peerbench;
using namespace sidebyside;

ZelCall Sized(uint16_t (*f)(BitmapRecord*, BitmapRecord**, int32_t), int n) {
    return [f, n](BitmapRecord* s, BitmapRecord** d) { return f(s, d, n); };
}

// The floor every filter pays: the operation and filter frames, the result
// bitmap and the window rows, with a kernel that only copies the middle
// window row.
uint16_t FrameFloor(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunOperationFrame(src, dst, [](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        auto copy = [](const zel::FilterRows& rows, uint8_t* out) {
            std::memcpy(out + rows.begin, rows.slot[1] + rows.begin + rows.b, rows.end - rows.begin);
        };
        return zel::RunFilterFrame(S, D, region, 3, copy, 0, zel::KernelRows::PerCall);
    });
}

#ifdef ZEL_HAVE_OPENCV
CvCall Morphology(bool dilate, int n) {
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(n, n));
    return [dilate, element](const cv::Mat& in, cv::Mat& out) {
        if (dilate)
            cv::dilate(in, out, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        else
            cv::erode(in, out, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    };
}
CvCall Median(int n) {
    return [n](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, n); };
}
CvCall NoiseFilter() {
    float k[25] = {};
    const int at[][2] = {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 2}, {4, 2}};
    const float w[] = {-1, 3, -1, 3, 7, 3, -1, 3, -1};
    for (int i = 0; i < 9; ++i) k[at[i][0] * 5 + at[i][1]] = w[i] / 15.0f;
    const cv::Mat kernel = cv::Mat(5, 5, CV_32F, k).clone();
    return [kernel](const cv::Mat& in, cv::Mat& out) {
        cv::filter2D(in, out, -1, kernel, cv::Point(2, 2), 0, cv::BORDER_REPLICATE);
    };
}
#else
CvCall Morphology(bool, int) { return {}; }
CvCall Median(int) { return {}; }
CvCall NoiseFilter() { return {}; }
#endif

void MedianSpeedup(benchmark::State& state) {
    static BitmapRecord* src = Photo(PX_RGB, 4000, 3000);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int k = static_cast<int>(std::min(8u, cores));
    double best[2] = {1e9, 1e9};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            zel::SetThreadCount(i == 0 ? 1 : k);
            BitmapRecord* dst = nullptr;
            const double t0 = Now();
            if (zelMedianBox(src, &dst, 7) != ZEL_OK) state.SkipWithError("zel failed");
            const double t1 = Now();
            zelFreeBitmap(dst);
            best[i] = std::min(best[i], t1 - t0);
            if (i == 1) state.SetIterationTime(t1 - t0);
        }
    }
    zel::SetThreadCount(0);
    const double speedup = best[0] / best[1];
    state.counters["one_thread_ms"] = 1000 * best[0];
    state.counters["k_threads_ms"] = 1000 * best[1];
    state.counters["k"] = k;
    state.counters["speedup"] = speedup;
    state.counters["goal"] = 0.75 * k;
    if (speedup < 0.75 * k) state.SetLabel("BELOW GOAL");
}

void Register() {
    RegisterPairs({PX_RGB, PX_GREY, PX_RGBA}, [&](const AddPair& add) {
        add("FrameFloor_vs_dilate3", FrameFloor, Morphology(true, 3), 0.5);
        for (int n = 2; n <= 15; ++n) {
            const std::string size = std::to_string(n);
            const int odd = n % 2 == 1 ? n : n + 1;
            add("Maximum" + size + "_vs_dilate" + size, Sized(zelMaximum, n), Morphology(true, n), 1.0);
            add("Minimum" + size + "_vs_erode" + size, Sized(zelMinimum, n), Morphology(false, n), 1.0);
            add("MedianBox" + size + "_vs_medianBlur" + std::to_string(odd), Sized(zelMedianBox, n), Median(odd),
                1.0);
            add("MedianCross" + size + "_vs_medianBlur" + std::to_string(odd), Sized(zelMedianCross, n),
                Median(odd), 1.0);
        }
        add("ReduceNoise_vs_filter2D5", zelReduceNoise, NoiseFilter(), 1.0);
        for (int a : {2, 8})
            add("DropShadow" + std::to_string(a) + "_8",
                [a](BitmapRecord* s, BitmapRecord** d) { return zelDropShadow(s, d, a, 8, 0); }, {}, 1.0);
    });
    benchmark::RegisterBenchmark("MedianBox7_12MP_speedup", MedianSpeedup)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
}

const int kRegistered = (Register(), 0);

}  // namespace
