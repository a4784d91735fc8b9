// SPDX-License-Identifier: MIT
// Side-by-side runs of a zel filter and its OpenCV peer on the same 4096 x 4096
// PX_RGB, PX_GREY or PX_RGBA bitmap (single-threaded OpenCV, replicated
// borders), of random bytes or of one of the kinds of content in `Content`. The time Google Benchmark reports is zel's, with a destination, so
// it includes the result bitmap the base library allocates and zeroes.
// Counters: zel_ms; result_ms, the allocation and release of such a result
// alone; and, with OpenCV installed, opencv_ms (writing into an output it
// reuses), opencv_fresh_ms (into a fresh output each call, as zel does), and
// the ratios zel / OpenCV (below 1: zel is faster): ratio, ratio_fresh, and
// ratio_compute (zel without result_ms against opencv_ms). Given a goal for
// the ratio, a run whose ratio exceeds it is labelled "above goal".
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "zel.h"
#include "zelbase.h"

#ifdef ZEL_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace peerbench {

constexpr int kSide = 4096;

// What a source bitmap shows. Photo: smooth shading of several frequencies
// with a little noise; Flat: one level (200) everywhere; Screenshot: light
// flat panels with one-pixel borders and lines of dark text-like glyphs;
// Clipped: the photo brightened until about a third of it clips at 255; the
// ramps: x mod 256, y mod 256 and (x + y) mod 256 in every channel. Alpha
// channels are opaque except in Random.
enum class Content { Random, Photo, Flat, Screenshot, Clipped, RampH, RampV, RampD };

inline const char* ContentName(Content c) {
    switch (c) {
        case Content::Random: return "random";
        case Content::Photo: return "photo";
        case Content::Flat: return "flat";
        case Content::Screenshot: return "screenshot";
        case Content::Clipped: return "clipped";
        case Content::RampH: return "ramp_h";
        case Content::RampV: return "ramp_v";
        default: return "ramp_d";
    }
}

inline uint8_t Clamp255(double v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline void FillContent(BitmapRecord* b, Content content) {
    const int w = b->Width, h = b->Height, bpp = b->BytesPerPixel;
    const bool alpha = b->PixelType == PX_RGBA;
    std::mt19937 rng(7);
    // Screenshot panels: a few large rectangles of flat colour with a darker
    // border, then rows of text: glyph cells of 7 x 11 pixels, each with
    // random dark strokes, with gaps between words and lines.
    std::vector<uint8_t> shot;
    if (content == Content::Screenshot) {
        shot.assign(static_cast<size_t>(w) * h * 3, 240);
        for (int k = 0; k < 24; ++k) {
            const int x0 = static_cast<int>(rng() % w), y0 = static_cast<int>(rng() % h);
            const int x1 = std::min(w, x0 + 200 + static_cast<int>(rng() % 1200));
            const int y1 = std::min(h, y0 + 100 + static_cast<int>(rng() % 900));
            const uint8_t c[3] = {static_cast<uint8_t>(160 + rng() % 96), static_cast<uint8_t>(160 + rng() % 96),
                                  static_cast<uint8_t>(160 + rng() % 96)};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const bool edge = x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1;
                    for (int i = 0; i < 3; ++i)
                        shot[(static_cast<size_t>(y) * w + x) * 3 + i] = edge ? static_cast<uint8_t>(c[i] / 2) : c[i];
                }
        }
        for (int line = 40; line + 11 < h; line += 24)
            for (int x = 30; x + 7 < w; x += 8) {
                if (rng() % 7 == 0 || (x / 600) % 3 == 2) continue;  // word gaps, and margins without text
                for (int y = line; y < line + 11; ++y)
                    for (int dx = 0; dx < 7; ++dx)
                        if (rng() % 3 == 0)
                            for (int i = 0; i < 3; ++i) shot[(static_cast<size_t>(y) * w + x + dx) * 3 + i] = 20;
            }
    }
    std::vector<double> sx(static_cast<size_t>(w)), sy(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) sx[x] = std::sin(x / 37.0);
    for (int y = 0; y < h; ++y) sy[y] = std::cos(y / 53.0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c) {
                uint8_t& v = row[static_cast<size_t>(x) * bpp + c];
                if (alpha && c == 3) {
                    v = 255;
                    continue;
                }
                const double photo = 120 + 50 * sx[x] * sy[y] + 35 * std::sin((x + 2 * y + 40 * c) / 411.0) +
                                     25 * std::cos((3 * x - y) / 1500.0) + static_cast<int>(rng() % 13) - 6;
                switch (content) {
                    case Content::Photo: v = Clamp255(photo); break;
                    case Content::Flat: v = 200; break;
                    case Content::Screenshot: v = shot[(static_cast<size_t>(y) * w + x) * 3 + (c < 3 ? c : 0)]; break;
                    case Content::Clipped: v = Clamp255(photo * 1.9 - 60); break;
                    case Content::RampH: v = static_cast<uint8_t>(x % 256); break;
                    case Content::RampV: v = static_cast<uint8_t>(y % 256); break;
                    case Content::RampD: v = static_cast<uint8_t>((x + y) % 256); break;
                    default: break;
                }
            }
    }
}

inline BitmapRecord* MakeSource(uint16_t type, Content content = Content::Random) {
    BitmapRecord* b = zelAllockBitmap(type, kSide, kSide, 4, nullptr);
    std::mt19937 rng(42);
    const size_t n = static_cast<size_t>(b->BytesPerLine) * b->Height;
    for (size_t i = 0; i < n; i += 4) {
        const uint32_t v = rng();
        std::memcpy(b->Data + i, &v, n - i < 4 ? n - i : 4);
    }
    if (content != Content::Random) FillContent(b, content);
    if (type == PX_GREY) b->ColorCount = 256;
    return b;
}

// One source per type and content for the whole run.
inline BitmapRecord* Source(uint16_t type, Content content = Content::Random) {
    static std::map<std::pair<uint16_t, Content>, BitmapRecord*> sources;
    BitmapRecord*& b = sources[{type, content}];
    if (b == nullptr) b = MakeSource(type, content);
    return b;
}

using ZelCall = std::function<uint16_t(BitmapRecord*, BitmapRecord**)>;
#ifdef ZEL_HAVE_OPENCV
using CvCall = std::function<void(const cv::Mat&, cv::Mat&)>;
inline cv::Mat View(BitmapRecord* b) {
    const int type = b->PixelType == PX_RGB ? CV_8UC3 : (b->PixelType == PX_RGBA ? CV_8UC4 : CV_8UC1);
    return cv::Mat(b->Height, b->Width, type, b->Data, static_cast<size_t>(b->BytesPerLine));
}
#else
using CvCall = std::function<void()>;  // never called: there is no peer
#endif

inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The benchmark body; peer may be empty (zel alone). goal: the largest ratio
// zel / OpenCV aimed at (0 for none).
inline void Run(benchmark::State& state, uint16_t type, const ZelCall& zel, const CvCall& peer,
                Content content = Content::Random, double goal = 0) {
    BitmapRecord* src = Source(type, content);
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
        if (goal > 0) {
            state.counters["goal"] = goal;
            if (zelTime / cvTime > goal) state.SetLabel("above goal");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * src->BytesPerPixel);
}

}  // namespace peerbench
