// SPDX-License-Identifier: MIT
// Side-by-side runs (bench/side_by_side.h: 4096 x 4096 photo-like bitmaps,
// best of the interleaved calls, one thread and the defaults) of the tone,
// colour and drawing operations against the OpenCV calls that do the same
// work on the same bytes:
//   SwapColors (R <-> B)       cv::cvtColor RGB -> BGR (RGBA -> BGRA)
//   Negative                   cv::bitwise_not
//   Balance (+20, -50, +44)    cv::add of a scalar (saturating)
//   Normalize                  cv::normalize NORM_MINMAX
//   AdjustHLS (10, 5, -5)      cv::cvtColor RGB -> HLS and back
//   Sepia 80                   cv::transform with a 3 x 3 matrix
//   ColorCount                 cv::calcHist and cv::countNonZero
//   DrawLine with a destination  a copy and cv::line
// The InPlace rows change a bitmap of their own where it is (for the swap a
// new buffer replaces the old, as the operation is defined) against the same
// OpenCV call with its output on its input. The Harness rows run OpenCV's
// own call in zel's place, on buffers of its own (a fresh output; a second
// copy in place): their ratio shows what the runner itself adds (about 1 when
// neither place is favoured).
#include <map>

#include "side_by_side.h"

namespace {

using sidebyside::AddPair;
using sidebyside::CvCall;
using sidebyside::ZelCall;

// A copy of `s` that an in-place call may change, one per source bitmap.
BitmapRecord* OwnCopy(BitmapRecord* s) {
    static std::map<BitmapRecord*, BitmapRecord*> copies;
    BitmapRecord*& c = copies[s];
    if (c == nullptr) c = zelCloneBitmap(s);
    return c;
}

const ColorRecord kOffsets{20, static_cast<uint16_t>(-50), 44, 0};

#ifdef ZEL_HAVE_OPENCV
cv::Mat& OwnMat(const cv::Mat& in) {
    static std::map<const uint8_t*, cv::Mat> copies;
    cv::Mat& c = copies[in.data];
    if (c.empty()) c = in.clone();
    return c;
}
// A second copy of the same kind, for OpenCV's call in zel's place.
cv::Mat& OtherMat(const cv::Mat& in) {
    static std::map<const uint8_t*, cv::Mat> copies;
    cv::Mat& c = copies[in.data];
    if (c.empty()) c = in.clone();
    return c;
}
cv::Scalar BalanceScalar(int channels) {
    return channels == 1 ? cv::Scalar(20) : cv::Scalar(20, -50, 44, 0);
}
#define PEER(...) [](const cv::Mat& in, cv::Mat& out) { __VA_ARGS__; }
#else
#define PEER(...) CvCall()
#endif

ZelCall InPlace(uint16_t (*op)(BitmapRecord*, BitmapRecord**)) {
    return [op](BitmapRecord* s, BitmapRecord**) { return op(OwnCopy(s), nullptr); };
}

const bool kRegistered = [] {
    sidebyside::RegisterPairs({PX_RGB, PX_RGBA}, [](const AddPair& add) {
        add("SwapColors_vs_cvtColor", [](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, 1); },
            PEER(cv::cvtColor(in, out, in.channels() == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_RGBA2BGRA)), 1.0);
        add("SwapColorsInPlace_vs_cvtColor",
            [](BitmapRecord* s, BitmapRecord**) { return zelSwapColors(OwnCopy(s), nullptr, 1); },
            PEER((void)out; cv::Mat& m = OwnMat(in);
                 cv::cvtColor(m, m, in.channels() == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_RGBA2BGRA)),
            1.0);
    });
    sidebyside::RegisterPairs({PX_GREY, PX_RGB}, [](const AddPair& add) {
        add("Negative_vs_bitwise_not", zelNegative, PEER(cv::bitwise_not(in, out)), 1.0);
        add("NegativeInPlace_vs_bitwise_not", InPlace(zelNegative),
            PEER((void)out; cv::Mat& m = OwnMat(in); cv::bitwise_not(m, m)), 1.0);
#ifdef ZEL_HAVE_OPENCV
        add("Harness_bitwise_not_vs_bitwise_not",
            [](BitmapRecord* s, BitmapRecord**) -> uint16_t {
                cv::Mat fresh;
                cv::bitwise_not(sidebyside::ViewOf(s), fresh);
                benchmark::DoNotOptimize(fresh.data);
                return ZEL_OK;
            },
            PEER(cv::bitwise_not(in, out)), 1.1);
        add("HarnessInPlace_bitwise_not_vs_bitwise_not",
            [](BitmapRecord* s, BitmapRecord**) -> uint16_t {
                cv::Mat& m = OtherMat(sidebyside::ViewOf(s));
                cv::bitwise_not(m, m);
                return ZEL_OK;
            },
            PEER((void)out; cv::Mat& m = OwnMat(in); cv::bitwise_not(m, m)), 1.1);
#endif
        add("Balance_vs_add", [](BitmapRecord* s, BitmapRecord** d) { return zelBalance(s, d, &kOffsets); },
            PEER(cv::add(in, BalanceScalar(in.channels()), out)), 1.0);
        add("BalanceInPlace_vs_add",
            [](BitmapRecord* s, BitmapRecord**) { return zelBalance(OwnCopy(s), nullptr, &kOffsets); },
            PEER((void)out; cv::Mat& m = OwnMat(in); cv::add(m, BalanceScalar(in.channels()), m)), 1.0);
    });
    sidebyside::RegisterPairs({PX_GREY}, [](const AddPair& add) {
        add("Normalize_vs_normalize", zelNormalize, PEER(cv::normalize(in, out, 0, 255, cv::NORM_MINMAX)), 1.0);
        add("ColorCount_vs_calcHist",
            [](BitmapRecord* s, BitmapRecord**) { return zelGetNumberOfColorsUsed(s) == 0xFFFFFFFFu ? 1 : 0; },
            PEER((void)out; cv::Mat hist; const int channels[] = {0}; const int bins[] = {256};
                 const float range[] = {0, 256}; const float* ranges[] = {range};
                 cv::calcHist(&in, 1, channels, cv::Mat(), hist, 1, bins, ranges);
                 benchmark::DoNotOptimize(cv::countNonZero(hist))),
            1.0);
        add("DrawLine_vs_copy_line",
            [](BitmapRecord* s, BitmapRecord** d) {
                static const ColorRecord white{255, 255, 255, 0};
                return zelDrawLineColor(s, 10, 20, 4000, 3000, 1, &white, 0, d);
            },
            PEER(in.copyTo(out); cv::line(out, cv::Point(10, 20), cv::Point(4000, 3000), cv::Scalar(255), 1)), 1.0);
    });
    sidebyside::RegisterPairs({PX_RGB}, [](const AddPair& add) {
        add("AdjustHLS_vs_cvtColor_HLS_round_trip",
            [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 10, 5, -5); },
            PEER(cv::Mat hls; cv::cvtColor(in, hls, cv::COLOR_RGB2HLS); cv::cvtColor(hls, out, cv::COLOR_HLS2RGB)),
            1.0);
        add("Sepia_vs_transform", [](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, 80); },
            PEER(const cv::Matx33f m(0.30f, 0.59f, 0.11f, 0.30f, 0.59f, 0.11f, 0.30f, 0.59f, 0.11f);
                 cv::transform(in, out, m)),
            1.0);
    });
    return true;
}();

}  // namespace
