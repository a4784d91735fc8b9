// SPDX-License-Identifier: MIT
// Convolution, presets and smoothing on 4096 x 4096 PX_RGB and PX_GREY
// bitmaps of random bytes, and the Gaussian on PX_RGB, PX_GREY and PX_RGBA
// bitmaps of every kind of content, each beside the matching OpenCV call on
// the same bytes when OpenCV is installed (counters: see peer_bench.h). Fresh 48 MB
// result blocks fault page by page unless they get transparent huge pages,
// which the base library asks for on Linux.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "zel.h"
#include "zelbase.h"

#include "peer_bench.h"

namespace {

using namespace peerbench;

#ifdef ZEL_HAVE_OPENCV
// Registers, before main, a timed benchmark for each listed pairing of filter and pixel type and,
// for the Gaussian, each kind of content. Each one joins a zel call to a peer call, and Run
// receives both when the benchmark executes. The macro passes the two as neighbouring arguments;
// without OpenCV it drops the second unexpanded, so the cv:: code in it is never compiled and the
// peer is empty. The calls outlive the registering functions, so they hold their values by copy or
// point to static data.
#define ZEL_PAIR(zelExpr, cvExpr) ZelCall(zelExpr), CvCall(cvExpr)
// filter2D takes no divisor, so it is folded into the weights as scale; bias stays separate and is
// added after the weighted sum. k is a copy, so the caller's weights keep their values.
CvCall Filter2D(std::vector<float> k, int n, double scale, double bias) {
    for (float& w : k) w = static_cast<float>(w * scale);
    cv::Mat kernel(n, n, CV_32F, k.data());
    // The Mat above only points into k, which dies on return. The clone gives the lambda weights
    // of its own.
    kernel = kernel.clone();
    return [kernel, n, bias](const cv::Mat& in, cv::Mat& out) {
        cv::filter2D(in, out, -1, kernel, cv::Point(n / 2, n / 2), bias, cv::BORDER_REPLICATE);
    };
}
#else
#define ZEL_PAIR(zelExpr, cvExpr) ZelCall(zelExpr), CvCall()
#endif

std::string TypeName(uint16_t type) { return type == PX_RGB ? "RGB" : (type == PX_RGBA ? "RGBA" : "GREY"); }

// The exact Gaussian beside OpenCV's of the same size and sigma, on every kind
// of content, with the goal of 1.5 for the ratio.
void RegisterGaussian() {
    const Content contents[] = {Content::Photo,  Content::Flat,  Content::Screenshot, Content::Clipped,
                                Content::RampH, Content::RampV, Content::RampD};
    for (uint16_t type : {PX_RGB, PX_GREY, PX_RGBA})
        for (int n : {3, 7, 25})
            for (Content content : contents) {
                const double goal = 1.5;
                const std::string name = "GaussianBlur" + std::to_string(n) + "_vs_GaussianBlur/" + TypeName(type) +
                                         "/" + ContentName(content);
                const ZelCall zel = [n](BitmapRecord* s, BitmapRecord** d) { return zelGaussianBlur(s, d, n); };
#ifdef ZEL_HAVE_OPENCV
                const CvCall peer = [n](const cv::Mat& in, cv::Mat& out) {
                    // Chosen so that the curve falls to 1/255 of its peak at distance n. Both -(n
                    // * n) and the logarithm are negative, so the root is of a positive number:
                    // for n = 3, 9 / 11.08 gives a sigma of about 0.90.
                    const double sigma = std::sqrt(-(n * n) / (std::log(1.0 / 255) * 2));
                    cv::GaussianBlur(in, out, cv::Size(n, n), sigma, sigma, cv::BORDER_REPLICATE);
                };
#else
                const CvCall peer;
#endif
                benchmark::RegisterBenchmark(name.c_str(),
                                             [=](benchmark::State& s) { Run(s, type, zel, peer, content, goal); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.3);
            }
}

void Register() {
    for (uint16_t type : {PX_RGB, PX_GREY}) {
        const std::string t = "/" + TypeName(type);
        // The outer lambda may capture by reference because it is called only within this loop
        // pass. The inner one must copy type and the calls, since it runs after Register has
        // returned.
        auto add = [&](const std::string& name, auto... calls) {
            benchmark::RegisterBenchmark((name + t).c_str(), [=](benchmark::State& s) { Run(s, type, calls...); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        };
        // The weights sum to 10 - 4 = 6, so the scale of 1/6 keeps flat areas at their brightness.
        // The scales of the focus, soften, blur and sharpen rows follow the same rule.
        add("EnhanceDetail_vs_filter2D", ZEL_PAIR(zelEnhanceDetail, Filter2D({0, -1, 0, -1, 10, -1, 0, -1, 0}, 3, 1.0 / 6, 0)));
        add("EnhanceFocus_vs_filter2D", ZEL_PAIR(zelEnhanceFocus, Filter2D({-1, 0, -1, 0, 7, 0, -1, 0, -1}, 3, 1.0 / 3, 0)));
        add("FocusRestoration_vs_filter2D",
            ZEL_PAIR(zelFocusRestoration, Filter2D({0, -1, 0, -1, 5, -1, 0, -1, 0}, 3, 1, 0)));
        // These weights sum to 0, so a flat area yields just the bias, 128, and edges swing to
        // either side of it. The other edge and emboss kernels also sum to 0.
        add("EdgeDetectLight_vs_filter2D",
            ZEL_PAIR(zelEdgeDetectLight, Filter2D({0, 1, 0, 1, -4, 1, 0, 1, 0}, 3, 1, 128)));
        add("EdgeDetectMedium_vs_filter2D",
            ZEL_PAIR(zelEdgeDetectMedium, Filter2D({-1, -1, -1, -1, 8, -1, -1, -1, -1}, 3, 1, 128)));
        add("EdgeDetectHeavy_vs_filter2D",
            ZEL_PAIR(zelEdgeDetectHeavy, Filter2D({1, -2, 1, -2, 4, -2, 1, -2, 1}, 3, 1, 128)));
        add("Emboss_vs_filter2D", ZEL_PAIR(zelEmboss, Filter2D({-1, 0, 0, 0, 0, 0, 0, 0, 1}, 3, 1, 128)));
        add("EmbossMore_vs_filter2D", ZEL_PAIR(zelEmbossMore, Filter2D({-1, -2, 0, -2, 0, 2, 0, 2, 1}, 3, 1, 128)));
        add("Soften50_vs_filter2D",
            ZEL_PAIR([](BitmapRecord* s, BitmapRecord** d) { return zelSoften(s, d, 50); },
                     Filter2D({100, 100, 100, 100, 1612, 100, 100, 100, 100}, 3, 1.0 / 2412, 0)));
        add("Blur50_vs_filter2D",
            ZEL_PAIR([](BitmapRecord* s, BitmapRecord** d) { return zelBlur(s, d, 50); },
                     Filter2D({100, 200, 100, 200, 1612, 200, 100, 200, 100}, 3, 1.0 / 2812, 0)));
        add("Sharpen50_vs_filter2D",
            ZEL_PAIR([](BitmapRecord* s, BitmapRecord** d) { return zelSharpen(s, d, 50); },
                     Filter2D({-1, -1, -1, -1, 16, -1, -1, -1, -1}, 3, 1.0 / 8, 0)));
        {
            // Static because the captureless lambda below reads it when the benchmark runs, long
            // after this block has ended. The second pixel type refills it with the same values.
            static FilterMatrix m5;
            std::memset(&m5, 0, sizeof m5);
            m5.Size = 5;
            std::vector<float> k(25);
            // One assignment feeds both sides, so the zel matrix and the peer's weights cannot
            // drift apart. The values lie between -5 and 5: i = 1 gives 7 - 5 = 2.
            for (int i = 0; i < 25; ++i) k[i] = m5.Matrix[i] = static_cast<int16_t>((i * 7) % 11 - 5);
            // Index 12 is the centre, 2 * 5 + 2. It must be changed in both arrays or the two
            // libraries would filter with different kernels. The weights now sum to 33, so with
            // the divisor 9 flat areas grow about 3.7 times brighter.
            m5.Matrix[12] = 40;
            k[12] = 40;
            m5.Divisor = 9;
            add("Convolve5x5_vs_filter2D",
                ZEL_PAIR([](BitmapRecord* s, BitmapRecord** d) { return zelConvolve(s, d, &m5); },
                         Filter2D(k, 5, 1.0 / 9, 0)));
        }
        for (int n : {3, 5, 7, 15}) {
            add("Average" + std::to_string(n) + "_vs_boxFilter",
                ZEL_PAIR([n](BitmapRecord* s, BitmapRecord** d) { return zelAverage(s, d, n); },
                         [n](const cv::Mat& in, cv::Mat& out) {
                             cv::blur(in, out, cv::Size(n, n), cv::Point(n / 2, n / 2), cv::BORDER_REPLICATE);
                         }));
        }
    }
    RegisterGaussian();
}

// Register returns void, so the comma supplies the 0 to store. Initialising this constant is what
// runs the registration before main.
const int kRegistered = (Register(), 0);

}  // namespace
