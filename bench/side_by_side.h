// SPDX-License-Identifier: MIT
// Side-by-side runs of a zel filter and its OpenCV peer on the same 4096 x
// 4096 photo-like PX_RGB, PX_GREY or PX_RGBA bitmap, at one thread or at both
// libraries' default thread counts. The calls alternate, every one after a
// call of the other library, and the fastest of each is compared, which keeps
// a loaded machine (or the cache one call leaves to the next) from favouring
// either side. Counters: zel_ms, opencv_ms (OpenCV into a fresh
// output, as zel's result is fresh), opencv_reused_ms (into an output it
// reuses), ratio (zel_ms / opencv_ms; below 1 zel is faster), ratio_reused,
// goal, threads; a ratio above its goal is labelled "ABOVE GOAL".
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <random>

#include "common/parallel.h"
#include "peer_bench.h"
#include "zel.h"
#include "zelbase.h"

namespace sidebyside {

using peerbench::CvCall;
using peerbench::ZelCall;

// Photo-like content: smooth shading of a few frequencies and a little noise,
// every channel its own; alpha opaque.
inline BitmapRecord* Photo(uint16_t type, int width, int height) {
    BitmapRecord* b = zelAllockBitmap(type, width, height, 4, nullptr);
    std::mt19937 rng(5);
    const int bpp = b->BytesPerPixel;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bpp; ++c) {
                if (type == PX_RGBA && c == 3) {
                    row[x * bpp + c] = 255;
                    continue;
                }
                const double v = 120 + 50 * std::sin(x / 37.0) * std::cos(y / 53.0) +
                                 35 * std::sin((x + 2 * y + 40 * c) / 411.0) + static_cast<int>(rng() % 13) - 6;
                row[x * bpp + c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
    }
    if (type == PX_GREY) b->ColorCount = 256;
    return b;
}

inline BitmapRecord* PhotoSource(uint16_t type) {
    static BitmapRecord* made[3] = {};
    const int i = type == PX_RGB ? 0 : (type == PX_GREY ? 1 : 2);
    if (made[i] == nullptr) made[i] = Photo(type, peerbench::kSide, peerbench::kSide);
    return made[i];
}

inline const char* TypeName(uint16_t type) { return type == PX_RGB ? "RGB" : (type == PX_GREY ? "GREY" : "RGBA"); }

#ifdef ZEL_HAVE_OPENCV
inline cv::Mat ViewOf(BitmapRecord* b) {
    const int channels = b->BytesPerPixel;
    return cv::Mat(b->Height, b->Width, CV_MAKETYPE(CV_8U, channels), b->Data, static_cast<size_t>(b->BytesPerLine));
}
#endif

inline double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// threads: 1, or 0 for both libraries' defaults. src: the photo-like source
// of the type unless given.
inline void RunPair(benchmark::State& state, uint16_t type, int threads, const ZelCall& zel, const CvCall& peer,
                    double goal, BitmapRecord* src = nullptr) {
    if (src == nullptr) src = PhotoSource(type);
    zel::SetThreadCount(threads);
    zelSetBaseThreadCount(threads);  // the clone's copy, for the clone frame's operations
    double zelBest = 1e9, cvBest = 1e9, cvReusedBest = 1e9;
#ifdef ZEL_HAVE_OPENCV
    cv::setNumThreads(threads == 0 ? -1 : threads);
    const cv::Mat in = ViewOf(src);
    cv::Mat reused;
#else
    (void)peer;
#endif
    // Every call follows one call of the other library: zel, OpenCV into a
    // fresh output, zel, OpenCV into its reused output. A 16 MB bitmap stays
    // in the 32 MiB third-level cache only in part once another 16 MB have
    // been through it, and a side whose buffer had just been touched twice
    // (OpenCV's fresh and reused calls back to back on the same bytes, as in
    // place) finds more of it there: that order made cv::bitwise_not itself
    // 1.3 x slower in zel's place than in its own.
    auto runZel = [&]() {
        BitmapRecord* dst = nullptr;
        const double t0 = Now();
        const uint16_t code = zel(src, &dst);
        const double t1 = Now();
        if (code != ZEL_OK) state.SkipWithError("zel failed");
        zelFreeBitmap(dst);
        zelBest = std::min(zelBest, t1 - t0);
        return t1 - t0;
    };
    for (auto _ : state) {
        double zelTime = runZel();
#ifdef ZEL_HAVE_OPENCV
        if (peer) {
            cv::Mat fresh;
            const double t2 = Now();
            peer(in, fresh);
            const double t3 = Now();
            benchmark::DoNotOptimize(fresh.data);
            fresh.release();
            zelTime = (zelTime + runZel()) / 2;
            const double t4 = Now();
            peer(in, reused);
            const double t5 = Now();
            benchmark::DoNotOptimize(reused.data);
            cvBest = std::min(cvBest, t3 - t2);
            cvReusedBest = std::min(cvReusedBest, t5 - t4);
        }
#endif
        state.SetIterationTime(zelTime);
    }
    state.counters["zel_ms"] = 1000 * zelBest;
    state.counters["threads"] = zel::ThreadCount();
    if (cvBest < 1e9) {
        state.counters["opencv_ms"] = 1000 * cvBest;
        state.counters["opencv_reused_ms"] = 1000 * cvReusedBest;
        state.counters["ratio"] = zelBest / cvBest;
        state.counters["ratio_reused"] = zelBest / cvReusedBest;
        state.counters["goal"] = goal;
        if (zelBest / cvBest > goal) state.SetLabel("ABOVE GOAL");
    }
    zel::SetThreadCount(0);
    zelSetBaseThreadCount(0);
}

// Registers the pairs that `pairs` adds, for each of the types, at one
// thread (".../t1") and at the default thread counts (".../tdefault").
using AddPair = std::function<void(const std::string& name, ZelCall zel, CvCall peer, double goal)>;
inline void RegisterPairs(std::initializer_list<uint16_t> types, const std::function<void(const AddPair&)>& pairs) {
    for (int threads : {1, 0}) {
        const std::string th = threads == 1 ? "/t1" : "/tdefault";
        for (uint16_t type : types) {
            const std::string t = std::string("/") + TypeName(type) + th;
            pairs([&](const std::string& name, ZelCall zel, CvCall peer, double goal) {
                benchmark::RegisterBenchmark((name + t).c_str(),
                                             [=](benchmark::State& s) { RunPair(s, type, threads, zel, peer, goal); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.3);
            });
        }
    }
}

}  // namespace sidebyside
