// Rank and noise filters and the drop shadow on 4096 x 4096 PX_RGB and PX_GREY
// bitmaps of random bytes, each beside the matching OpenCV call on the same
// bytes (single-threaded, replicated borders) when OpenCV is installed:
// dilate/erode for maximum/minimum, medianBlur for the box median. The time
// reported is zel's (with a destination, so it includes the result bitmap's
// allocation by the base library, which zeroes it). The counters give
// OpenCV's time writing into an output it reuses (opencv_ms, ratio = zel /
// OpenCV, below 1: zel is faster) and writing into a fresh output each call,
// as zel does (opencv_fresh_ms, ratio_fresh). Filters without a peer report
// zel alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "core/frame.h"
#include "filters/filter_frame.h"
#include "zel.h"
#include "zelbase.h"

#ifdef ZEL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kSide = 4096;

BitmapRecord* MakeSource(uint16_t type) {
    BitmapRecord* b = zelAllockBitmap(type, kSide, kSide, 4, nullptr);
    std::mt19937 rng(7);
    const size_t n = static_cast<size_t>(b->BytesPerLine) * b->Height;
    for (size_t i = 0; i < n; i += 4) {
        const uint32_t v = rng();
        std::memcpy(b->Data + i, &v, n - i < 4 ? n - i : 4);
    }
    if (type == PX_GREY) b->ColorCount = 256;
    return b;
}

BitmapRecord* Source(uint16_t type) {
    static BitmapRecord* rgb = MakeSource(PX_RGB);
    static BitmapRecord* grey = MakeSource(PX_GREY);
    return type == PX_RGB ? rgb : grey;
}

using ZelCall = std::function<uint16_t(BitmapRecord*, BitmapRecord**)>;
#ifdef ZEL_HAVE_OPENCV
using CvCall = std::function<void(const cv::Mat&, cv::Mat&)>;
#else
using CvCall = std::function<void()>;
#endif

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Run(benchmark::State& state, uint16_t type, const ZelCall& zel, const CvCall& peer) {
    BitmapRecord* src = Source(type);
    double zelTime = 0, cvTime = 0, cvFreshTime = 0;
#ifdef ZEL_HAVE_OPENCV
    cv::setNumThreads(1);
    cv::Mat in(src->Height, src->Width, type == PX_RGB ? CV_8UC3 : CV_8UC1, src->Data,
               static_cast<size_t>(src->BytesPerLine));
    cv::Mat out;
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
            cvTime += Seconds(t2, t3);
            cv::Mat fresh;
            const auto t4 = std::chrono::steady_clock::now();
            peer(in, fresh);
            const auto t5 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(fresh.data);
            cvFreshTime += Seconds(t4, t5);
        }
#endif
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["zel_ms"] = 1000 * zelTime / n;
    if (cvTime > 0) {
        state.counters["opencv_ms"] = 1000 * cvTime / n;
        state.counters["ratio"] = zelTime / cvTime;
        state.counters["opencv_fresh_ms"] = 1000 * cvFreshTime / n;
        state.counters["ratio_fresh"] = zelTime / cvFreshTime;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * (type == PX_RGB ? 3 : 1));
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
#else
CvCall Morphology(bool, int) { return {}; }
CvCall Median(int) { return {}; }
#endif

ZelCall Sized(uint16_t (*f)(BitmapRecord*, BitmapRecord**, int32_t), int n) {
    return [f, n](BitmapRecord* s, BitmapRecord** d) { return f(s, d, n); };
}

// The floor every filter pays: the operation and filter frames, the result
// bitmap (allocated and zeroed by the base library) and the row cache, with a
// kernel that only copies the middle window row.
uint16_t FrameFloor(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunOperationFrame(src, dst, [](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        auto copy = [](const zel::FilterRows& rows, uint8_t* out) {
            std::memcpy(out + rows.begin, rows.slot[1] + rows.begin + rows.b, rows.end - rows.begin);
        };
        return zel::RunFilterFrame(S, D, region, 3, true, copy);
    });
}

void Register() {
    for (uint16_t type : {PX_RGB, PX_GREY}) {
        const std::string t = type == PX_RGB ? "/RGB" : "/GREY";
        auto add = [&](const std::string& name, ZelCall zel, CvCall peer) {
            benchmark::RegisterBenchmark((name + t).c_str(), [=](benchmark::State& s) { Run(s, type, zel, peer); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        };
        add("FrameFloor", FrameFloor, {});
        for (int n : {3, 5, 7, 15}) {
            const std::string size = std::to_string(n);
            add("Maximum" + size + "_vs_dilate", Sized(zelMaximum, n), Morphology(true, n));
            add("Minimum" + size + "_vs_erode", Sized(zelMinimum, n), Morphology(false, n));
            add("MedianBox" + size + "_vs_medianBlur", Sized(zelMedianBox, n), Median(n));
        }
        for (int n : {2, 4, 6, 8, 9, 11}) add("MedianBox" + std::to_string(n), Sized(zelMedianBox, n), {});
        for (int n : {3, 5, 7, 15}) add("MedianCross" + std::to_string(n), Sized(zelMedianCross, n), {});
        add("ReduceNoise", zelReduceNoise, {});
        for (int a : {2, 8})
            add("DropShadow" + std::to_string(a) + "_8",
                [a](BitmapRecord* s, BitmapRecord** d) { return zelDropShadow(s, d, a, 8, 0); }, {});
    }
}

const int kRegistered = (Register(), 0);

}  // namespace
