// SPDX-License-Identifier: MIT
// Average, soften, blur and sharpen, and their exported entry points.
//
// Integer arithmetic throughout; the quotients are truncated toward zero. The
// row loops divide in single precision, which is exact for the numerators
// that occur here (all below 2^24 in magnitude): the rounded quotient lies
// closer to the exact one than 1 / d, and a quotient that is not an integer is
// at least 1 / d away from every integer. (Measured: faster here than an
// integer division by a reciprocal with a correction step.)
#include "smoothing.h"

#include <cstring>

#include "core/frame.h"
#include "filter_frame.h"
#include "simd.h"
#include "zel.h"

namespace zel {
namespace {

ZEL_INLINE uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// ---- average ------------------------------------------------------------
// Running column sums (the scratch block: one 16-bit sum per byte of a cache
// row, at most 15 x 255) are updated with the row that enters and the row that
// leaves; each output component then adds n column sums. The window sum is at
// most 15 x 15 x 255 = 57375, so it fits 16 bits as well.
struct AverageContext {
    float area;  // n x n
};

ZEL_INLINE void AverageRow(const FilterRows& rows, uint8_t* __restrict out, const AverageContext& A) {
    uint16_t* __restrict col = static_cast<uint16_t*>(rows.scratch);
    const size_t b = static_cast<size_t>(rows.b);
    const size_t n = static_cast<size_t>(rows.n);
    // Columns the window of byte positions begin .. end - 1 reads.
    const size_t lo = rows.begin, hi = rows.end + (n - 1) * b;
    if (rows.first) {
        std::memset(col + lo, 0, (hi - lo) * sizeof *col);
        for (size_t r = 0; r < n; ++r) {
            const uint8_t* __restrict src = rows.slot[r];
            for (size_t c = lo; c < hi; ++c) col[c] = static_cast<uint16_t>(col[c] + src[c]);
        }
    } else {
        const uint8_t* __restrict in = rows.slot[n - 1];
        const uint8_t* __restrict gone = rows.leaving;
        for (size_t c = lo; c < hi; ++c) col[c] = static_cast<uint16_t>(col[c] + in[c] - gone[c]);
    }
    // Window sums chunk by chunk, by doubling: span[k] holds sums of 2^k
    // consecutive column sums (one pass each from the previous), and the window
    // of n columns adds the spans of n's binary digits side by side. All sums
    // are exact in 16 bits (at most 15 x 15 x 255).
    const float area = A.area;
    constexpr size_t kChunk = 512;
    constexpr size_t kReach = 14 * 4;  // (n - 1) x b at most
    for (size_t p0 = rows.begin; p0 < rows.end; p0 += kChunk) {
        const size_t len = rows.end - p0 < kChunk ? rows.end - p0 : kChunk;
        uint16_t span[3][kChunk + kReach];
        const uint16_t* level[4] = {col + p0, span[0], span[1], span[2]};
        // span k (2^(k+1) columns) is needed over len + (n - 2^(k+1)) x b positions.
        for (size_t k = 0; (size_t{2} << k) <= n; ++k) {
            const size_t width = size_t{1} << k;
            const size_t count = len + (n - 2 * width) * b;
            const uint16_t* __restrict from = level[k];
            uint16_t* __restrict to = span[k];
            for (size_t i = 0; i < count; ++i) to[i] = static_cast<uint16_t>(from[i] + from[i + width * b]);
        }
        uint16_t acc[kChunk];
        bool started = false;
        size_t offset = 0;
        for (size_t k = 4; k-- > 0;) {
            if ((n & (size_t{1} << k)) == 0) continue;
            const uint16_t* __restrict from = level[k] + offset;
            if (started) {
                for (size_t i = 0; i < len; ++i) acc[i] = static_cast<uint16_t>(acc[i] + from[i]);
            } else {
                for (size_t i = 0; i < len; ++i) acc[i] = from[i];
                started = true;
            }
            offset += (size_t{1} << k) * b;
        }
        uint8_t* __restrict dst = out + p0;
        for (size_t i = 0; i < len; ++i)
            dst[i] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(acc[i])) / area));
    }
}

ZEL_DISPATCH_TYPED_ROW_KERNEL(AverageKernel, AverageContext, AverageRow)

// ---- soften and blur --------------------------------------------------------
// k = 25 + ((100 - p) x 3175) / 100 is the centre weight. Soften weighs the
// eight neighbours 100 each, blur the sides 200 and the corners 100. With p in
// 0 .. 100 the numerator is at most 1122000 and the quotient lies in 0 .. 255.
struct WeightingContext {
    int32_t k;
    float divisor;
};

template <bool kBlur>
ZEL_INLINE void WeightingRow(const FilterRows& rows, uint8_t* __restrict out, const WeightingContext& W) {
    const size_t b = static_cast<size_t>(rows.b);
    const uint8_t* __restrict nr = rows.slot[0];
    const uint8_t* __restrict mr = rows.slot[1];
    const uint8_t* __restrict sr = rows.slot[2];
    const int32_t k = W.k;
    const float d = W.divisor;
    for (size_t p = rows.begin; p < rows.end; ++p) {
        const int32_t sides = nr[p + b] + sr[p + b] + mr[p] + mr[p + 2 * b];
        const int32_t corners = nr[p] + nr[p + 2 * b] + sr[p] + sr[p + 2 * b];
        const int32_t neighbours = kBlur ? 2 * sides + corners : sides + corners;
        const int32_t v = 100 * neighbours + k * mr[p + b];
        // The low 8 bits of the quotient (which is 0 .. 255 here).
        out[p] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(v) / d));
    }
}

ZEL_INLINE void SoftenRow(const FilterRows& r, uint8_t* o, const WeightingContext& c) { WeightingRow<false>(r, o, c); }
ZEL_INLINE void BlurRow(const FilterRows& r, uint8_t* o, const WeightingContext& c) { WeightingRow<true>(r, o, c); }
ZEL_DISPATCH_TYPED_ROW_KERNEL(SoftenKernel, WeightingContext, SoftenRow)
ZEL_DISPATCH_TYPED_ROW_KERNEL(BlurKernel, WeightingContext, BlurRow)

// ---- sharpen ----------------------------------------------------------------
// v = (100 P - (p x S8) / 8) / w with w = 100 - p (1 at p = 100). The
// numerator lies in -25500 .. 25500.
struct SharpenContext {
    int32_t percent;
    float w;
};

ZEL_INLINE void SharpenRow(const FilterRows& rows, uint8_t* __restrict out, const SharpenContext& C) {
    const size_t b = static_cast<size_t>(rows.b);
    const uint8_t* __restrict nr = rows.slot[0];
    const uint8_t* __restrict mr = rows.slot[1];
    const uint8_t* __restrict sr = rows.slot[2];
    const int32_t percent = C.percent;
    const float w = C.w;
    for (size_t p = rows.begin; p < rows.end; ++p) {
        const int32_t s8 = nr[p] + nr[p + b] + nr[p + 2 * b] + mr[p] + mr[p + 2 * b] + sr[p] + sr[p + b] +
                           sr[p + 2 * b];
        const int32_t m = (percent * s8) >> 3;  // non-negative, so the shift truncates like / 8
        const int32_t v = static_cast<int32_t>(static_cast<float>(100 * mr[p + b] - m) / w);
        out[p] = Clamp255(v);
    }
}

ZEL_DISPATCH_TYPED_ROW_KERNEL(SharpenKernel, SharpenContext, SharpenRow)

// Above 100 the centre weight of soften and blur turns negative (and the
// divisor of soften reaches 0 at 126), and the divisor of sharpen negative;
// below 0 the weights leave the range the filters are defined for. Every
// percentage outside 0 .. 100 is refused as a bad parameter.
bool PercentInRange(int32_t percent) { return percent >= 0 && percent <= 100; }

int32_t CentreWeight(int32_t percent) { return 25 + ((100 - percent) * 3175) / 100; }

}  // namespace

uint16_t AverageAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const uint16_t code = CheckFilterParameters(S, size >= 2 && size <= 15);
    if (code != ZEL_OK) return code;
    const AverageContext A{static_cast<float>(size * size)};
    return RunFilterFrame(S, D, region, size, AverageKernel(), &A, ScratchPerCacheByte(S, size, sizeof(uint16_t)));
}

uint16_t SoftenAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t percent) {
    const uint16_t code = CheckFilterParameters(S, PercentInRange(percent));
    if (code != ZEL_OK) return code;
    const int32_t k = CentreWeight(percent);
    const WeightingContext W{k, static_cast<float>(k + 800)};
    return RunFilterFrame(S, D, region, 3, SoftenKernel(), &W, 0, KernelRows::PerCall);
}

uint16_t BlurAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t percent) {
    const uint16_t code = CheckFilterParameters(S, PercentInRange(percent));
    if (code != ZEL_OK) return code;
    const int32_t k = CentreWeight(percent);
    const WeightingContext W{k, static_cast<float>(k + 1200)};
    return RunFilterFrame(S, D, region, 3, BlurKernel(), &W, 0, KernelRows::PerCall);
}

uint16_t SharpenAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t percent) {
    const uint16_t code = CheckFilterParameters(S, PercentInRange(percent));
    if (code != ZEL_OK) return code;
    const int32_t w = percent == 100 ? 1 : 100 - percent;
    const SharpenContext C{percent, static_cast<float>(w)};
    return RunFilterFrame(S, D, region, 3, SharpenKernel(), &C, 0, KernelRows::PerCall);
}

}  // namespace zel

namespace {

template <typename Algorithm>
uint16_t RunSmoothing(BitmapRecord* src, BitmapRecord** dst, int32_t parameter, Algorithm algorithm) {
    return zel::RunOperationFrame(src, dst, [=](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return algorithm(S, D, region, parameter);
    });
}

}  // namespace

extern "C" ZEL_API uint16_t zelAverage(BitmapRecord* src, BitmapRecord** dst, int32_t size) {
    return RunSmoothing(src, dst, size, zel::AverageAlgorithm);
}
extern "C" ZEL_API uint16_t zelSoften(BitmapRecord* src, BitmapRecord** dst, int32_t percent) {
    return RunSmoothing(src, dst, percent, zel::SoftenAlgorithm);
}
extern "C" ZEL_API uint16_t zelBlur(BitmapRecord* src, BitmapRecord** dst, int32_t percent) {
    return RunSmoothing(src, dst, percent, zel::BlurAlgorithm);
}
extern "C" ZEL_API uint16_t zelGaussianBlur(BitmapRecord* src, BitmapRecord** dst, int32_t size) {
    return RunSmoothing(src, dst, size, zel::GaussianBlurAlgorithm);
}
extern "C" ZEL_API uint16_t zelSharpen(BitmapRecord* src, BitmapRecord** dst, int32_t percent) {
    return RunSmoothing(src, dst, percent, zel::SharpenAlgorithm);
}
