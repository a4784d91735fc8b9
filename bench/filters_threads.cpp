// SPDX-License-Identifier: MIT
// Convolution, presets and smoothing beside OpenCV (filter2D, blur and
// GaussianBlur with replicated borders) on 4096 x 4096 photo-like PX_RGB and
// PX_GREY bitmaps, at one thread (".../t1") and at both libraries' default
// thread counts (".../tdefault"), and the grey Gaussian of size 3 on other
// kinds of content; runner and counters: side_by_side.h. Goal 1.0 for every
// ratio, 1.5 for the exact Gaussian.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "zel.h"

namespace {

using namespace sidebyside;

#ifdef ZEL_HAVE_OPENCV
// Pairs each zel filter with an OpenCV call and registers the pairs before main, to be run at one
// thread and at the default count. Small factories turn a kernel, a box size or a Gaussian size
// into a peer call, and Param does the same for zel functions with one integer argument.
// RegisterPairs covers the common rows through a callback; the extra grey Gaussian rows are
// registered directly. The shared 5 x 5 matrix has to be filled first and then left unchanged,
// because the benchmarks read it when they run.
CvCall Filter2D(std::vector<float> k, int n, double scale, double bias) {
    for (float& w : k) w = static_cast<float>(w * scale);
    // The inner Mat borrows the storage of k, a parameter that is gone after the return, so the
    // kernel has to be cloned before it is captured.
    const cv::Mat kernel = cv::Mat(n, n, CV_32F, k.data()).clone();
    return [kernel, n, bias](const cv::Mat& in, cv::Mat& out) {
        cv::filter2D(in, out, -1, kernel, cv::Point(n / 2, n / 2), bias, cv::BORDER_REPLICATE);
    };
}
CvCall Box(int n) {
    return [n](const cv::Mat& in, cv::Mat& out) {
        cv::blur(in, out, cv::Size(n, n), cv::Point(n / 2, n / 2), cv::BORDER_REPLICATE);
    };
}
CvCall Gaussian(int n) {
    return [n](const cv::Mat& in, cv::Mat& out) {
        // Solves exp(-n * n / (2 * sigma * sigma)) = 1/255 for sigma, so the width grows in step
        // with n: about 2.10 for 7 and 7.51 for 25.
        const double sigma = std::sqrt(-(n * n) / (std::log(1.0 / 255) * 2));
        cv::GaussianBlur(in, out, cv::Size(n, n), sigma, sigma, cv::BORDER_REPLICATE);
    };
}
#else
CvCall Filter2D(std::vector<float>, int, double, double) { return {}; }
CvCall Box(int) { return {}; }
CvCall Gaussian(int) { return {}; }
#endif

// Binds p to a zel function, giving it the two-argument shape the runner expects. Both f and p are
// copied, as the result is used after the caller's loop variable is gone.
ZelCall Param(uint16_t (*f)(BitmapRecord*, BitmapRecord**, int32_t), int p) {
    return [f, p](BitmapRecord* s, BitmapRecord** d) { return f(s, d, p); };
}

FilterMatrix g_matrix5;  // a 5 x 5 matrix with a divisor, built once

void Register() {
    std::memset(&g_matrix5, 0, sizeof g_matrix5);
    g_matrix5.Size = 5;
    std::vector<float> k5(25);
    // The chained assignment stores the same int16_t value in the matrix and, as a float, in the
    // peer's weights. The centre, index 12, is then overwritten in both.
    for (int i = 0; i < 25; ++i) k5[i] = g_matrix5.Matrix[i] = static_cast<int16_t>((i * 7) % 11 - 5);
    g_matrix5.Matrix[12] = 40;
    k5[12] = 40;
    g_matrix5.Divisor = 9;
    // The callback borrows k5, so it must not be called once Register has returned. The last
    // argument of add is the goal for the ratio.
    RegisterPairs({PX_RGB, PX_GREY}, [&](const AddPair& add) {
        add("EnhanceDetail_vs_filter2D", zelEnhanceDetail, Filter2D({0, -1, 0, -1, 10, -1, 0, -1, 0}, 3, 1.0 / 6, 0), 1);
        add("EnhanceFocus_vs_filter2D", zelEnhanceFocus, Filter2D({-1, 0, -1, 0, 7, 0, -1, 0, -1}, 3, 1.0 / 3, 0), 1);
        add("FocusRestoration_vs_filter2D", zelFocusRestoration, Filter2D({0, -1, 0, -1, 5, -1, 0, -1, 0}, 3, 1, 0), 1);
        add("EdgeDetectLight_vs_filter2D", zelEdgeDetectLight, Filter2D({0, 1, 0, 1, -4, 1, 0, 1, 0}, 3, 1, 128), 1);
        add("EdgeDetectMedium_vs_filter2D", zelEdgeDetectMedium,
            Filter2D({-1, -1, -1, -1, 8, -1, -1, -1, -1}, 3, 1, 128), 1);
        add("EdgeDetectHeavy_vs_filter2D", zelEdgeDetectHeavy, Filter2D({1, -2, 1, -2, 4, -2, 1, -2, 1}, 3, 1, 128), 1);
        add("Emboss_vs_filter2D", zelEmboss, Filter2D({-1, 0, 0, 0, 0, 0, 0, 0, 1}, 3, 1, 128), 1);
        add("EmbossMore_vs_filter2D", zelEmbossMore, Filter2D({-1, -2, 0, -2, 0, 2, 0, 2, 1}, 3, 1, 128), 1);
        // Only the address of g_matrix5 is used here, so the lambda needs no capture. The peer
        // gets a scaled copy of k5 instead, with 1.0 / 9 matching Divisor.
        add("Convolve5x5_vs_filter2D", [](BitmapRecord* s, BitmapRecord** d) { return zelConvolve(s, d, &g_matrix5); },
            Filter2D(k5, 5, 1.0 / 9, 0), 1);
        add("Soften50_vs_filter2D", Param(zelSoften, 50),
            Filter2D({100, 100, 100, 100, 1612, 100, 100, 100, 100}, 3, 1.0 / 2412, 0), 1);
        add("Blur50_vs_filter2D", Param(zelBlur, 50),
            Filter2D({100, 200, 100, 200, 1612, 200, 100, 200, 100}, 3, 1.0 / 2812, 0), 1);
        add("Sharpen50_vs_filter2D", Param(zelSharpen, 50), Filter2D({-1, -1, -1, -1, 16, -1, -1, -1, -1}, 3, 1.0 / 8, 0), 1);
        for (int n : {3, 5, 7, 15}) add("Average" + std::to_string(n) + "_vs_blur", Param(zelAverage, n), Box(n), 1);
        for (int n : {3, 7, 25})
            add("GaussianBlur" + std::to_string(n) + "_vs_GaussianBlur", Param(zelGaussianBlur, n), Gaussian(n), 1.5);
    });
    // The exact Gaussian's time depends on the content (OpenCV's does not):
    // grey 3, its closest row, on the other kinds of content too.
    for (int threads : {1, 0})
        for (peerbench::Content content : {peerbench::Content::Screenshot, peerbench::Content::Clipped,
                                           peerbench::Content::Flat, peerbench::Content::RampD}) {
            // A thread count of 0 stands for the default and is named so: the flat row at 0
            // threads ends in "/tdefault".
            const std::string name = std::string("GaussianBlur3_vs_GaussianBlur/GREY/") +
                                     peerbench::ContentName(content) + (threads == 1 ? "/t1" : "/tdefault");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [threads, content](benchmark::State& s) {
                                             // Source and both calls are made inside the lambda,
                                             // so no bitmap is requested while registering, only
                                             // when this row runs. Threads and content are
                                             // captured by copy because the loops have ended by
                                             // then.
                                             RunPair(s, PX_GREY, threads, Param(zelGaussianBlur, 3), Gaussian(3), 1.5,
                                                     peerbench::Source(PX_GREY, content));
                                         })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
        }
}

// Needs to stay below g_matrix5 and Register; its initialiser does the registering, and the stored
// 0 has no use of its own.
const int kRegistered = (Register(), 0);

}  // namespace
