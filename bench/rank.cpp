// Rank and noise filters and the drop shadow on 4096 x 4096 PX_RGB and PX_GREY
// bitmaps of random bytes, each beside the matching OpenCV call on the same
// bytes when OpenCV is installed: dilate/erode for maximum/minimum, medianBlur
// for the box median (counters: see peer_bench.h). Filters without a peer
// report zel alone.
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

#include "peer_bench.h"

namespace {

using namespace peerbench;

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
