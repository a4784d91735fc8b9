// Gaussian blur with the bytes of the double-precision weighted mean summed in
// a fixed order, computed fast.
//
// The weighted mean of a component is defined as t / W, where t adds
// value(r, s) x weight(r, s) in double precision with r outer and s inner, and
// the integer part of the quotient is stored. Reordering that sum changes its
// rounding, so a separable pass alone could change bytes. Instead every
// component goes through up to three stages, each exact in what it decides:
//   1. A separable estimate in single precision over the whole row (vertical,
//      then horizontal, one-dimensional weights g, symmetric taps folded so
//      that each weight multiplies the sum of its two mirrored values). All
//      terms are non-negative, so every rounding, the difference between
//      g(r) g(s) and weight(r, s) (measured when the kernel is built) and the
//      roundings of the literal sum itself are relative errors of the whole
//      quotient, bounded by `tolerance`. When no integer lies within that bound
//      of the estimate, its integer part is the literal result.
//   2. Otherwise (about one component in a thousand on random content) the same
//      estimate in double precision for that component, with its own, much
//      smaller bound.
//   3. Otherwise (the quotient lies within about 1e-13 of an integer: flat
//      windows and symmetric patterns) the literal sum; a flat window of level
//      v takes the literal result for v from a table built with the kernel.
#include <cmath>
#include <cstring>

#include "filter_frame.h"
#include "simd.h"
#include "smoothing.h"

namespace zel {
namespace {

constexpr int32_t kMaxGaussianSize = 25;
constexpr size_t kChunk = 512;

struct GaussianKernel {
    int32_t n;
    double weight[kMaxGaussianSize * kMaxGaussianSize];  // row by row, as the literal sum reads them
    double total;                                         // W, summed in the same order
    double g[kMaxGaussianSize];                           // one-dimensional weights, index = tap (0 .. n - 1)
    float gf[kMaxGaussianSize];                           // the same in single precision
    double inverseTotal;
    float inverseTotalF;
    double toleranceD;  // relative bound of stage 2
    float toleranceF;   // relative bound of stage 1
    uint8_t flat[256];  // literal result of a window whose values are all v
};

// Largest relative difference between products of one-dimensional weights (as
// doubles, products exact for the single-precision weights) and the literal
// weights.
template <typename G>
double WeightMismatch(const GaussianKernel& K, const G* g) {
    double eps = 0;
    for (int32_t r = 0; r < K.n; ++r)
        for (int32_t s = 0; s < K.n; ++s) {
            const double w = K.weight[r * K.n + s];
            const double e = std::fabs(static_cast<double>(g[r]) * static_cast<double>(g[s]) - w) / w;
            if (e > eps) eps = e;
        }
    return eps;
}

void BuildKernel(GaussianKernel* K, int32_t n) {
    K->n = n;
    const int32_t half = n / 2;
    const double q = static_cast<double>(-(n * n)) / (std::log(1.0 / 255.0) * 2);
    const double sigma = std::sqrt(q);
    const double D = (sigma * 2) * sigma;
    double W = 0;
    int32_t i = 0;
    for (int32_t dy = -half; dy < -half + n; ++dy) {
        for (int32_t dx = -half; dx < -half + n; ++dx) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            const double w = std::exp(-(d * d / D));
            K->weight[i++] = w;
            W = W + w;
        }
    }
    K->total = W;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t o = k - half;
        K->g[k] = std::exp(-(static_cast<double>(o * o) / D));
        K->gf[k] = static_cast<float>(K->g[k]);
    }
    K->inverseTotal = 1.0 / W;
    K->inverseTotalF = static_cast<float>(K->inverseTotal);

    const double ud = std::ldexp(1.0, -53), uf = std::ldexp(1.0, -24);
    // The literal sum: n x n products and sums, and its quotient.
    const double literal = static_cast<double>(n * n + 2) * ud;
    // An estimate: conversions are exact; per path at most n / 2 + 2 roundings
    // vertically (mirrored sums, products, sums) and as many horizontally, the
    // product with the rounded 1 / W (2), and the check's own arithmetic (4).
    const double steps = static_cast<double>(2 * (n / 2 + 2) + 2 + 4);
    const double relativeF = WeightMismatch(*K, K->gf) + 2 * uf + steps * uf + literal;
    const double relativeD = WeightMismatch(*K, K->g) + 2 * ud + steps * ud + literal;
    // Doubled for the second-order terms of the bounds.
    K->toleranceF = static_cast<float>(2 * relativeF);
    K->toleranceD = 2 * relativeD;

    for (int32_t v = 0; v < 256; ++v) {
        double t = 0;
        for (int32_t k = 0; k < n * n; ++k) t = t + static_cast<double>(v) * K->weight[k];
        K->flat[v] = static_cast<uint8_t>(static_cast<int32_t>(t / W));
    }
}

// Stages 2 and 3 for the component at byte p.
uint8_t ExactComponent(const FilterRows& rows, const GaussianKernel& K, size_t p) {
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = K.n;

    double t2 = 0;
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = rows.slot[r] + p;
        double h = 0;
        for (int32_t s = 0; s < n; ++s) h += K.g[s] * static_cast<double>(row[static_cast<size_t>(s) * b]);
        t2 += K.g[r] * h;
    }
    const double q2 = t2 * K.inverseTotal;
    const int32_t lo = static_cast<int32_t>(q2 - q2 * K.toleranceD);
    const int32_t hi = static_cast<int32_t>(q2 + q2 * K.toleranceD);
    if (lo == hi) return static_cast<uint8_t>(lo);

    const uint8_t v0 = rows.slot[0][p];
    bool flat = true;
    for (int32_t r = 0; r < n && flat; ++r) {
        const uint8_t* row = rows.slot[r] + p;
        for (int32_t s = 0; s < n; ++s)
            if (row[static_cast<size_t>(s) * b] != v0) {
                flat = false;
                break;
            }
    }
    if (flat) return K.flat[v0];
    double t = 0;
    const double* w = K.weight;
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = rows.slot[r] + p;
        for (int32_t s = 0; s < n; ++s) t = t + static_cast<double>(row[static_cast<size_t>(s) * b]) * *w++;
    }
    return static_cast<uint8_t>(static_cast<int32_t>(t / K.total));
}

// Stage 1 for one output row. The taps of a window are symmetric about the
// component (index h = n / 2): tap h + j and tap h - j weigh the same, so their
// values are added first (exactly, as integers vertically). For an even n tap
// 0 has no mirror.
ZEL_INLINE void GaussianRow(const FilterRows& rows, uint8_t* __restrict out, void* context) {
    const GaussianKernel& K = *static_cast<const GaussianKernel*>(context);
    float* __restrict col = static_cast<float*>(rows.scratch);
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = K.n;
    const int32_t h = n / 2;
    const int32_t pairs = (n - 1) / 2;  // mirrored pairs h - j, h + j for j = 1 .. pairs
    const bool lone = (n % 2) == 0;     // tap 0 of an even window
    const size_t lo = rows.begin, hi = rows.end + static_cast<size_t>(n - 1) * b;

    for (size_t c0 = lo; c0 < hi; c0 += kChunk) {
        const size_t len = hi - c0 < kChunk ? hi - c0 : kChunk;
        float acc[kChunk];
        {
            const uint8_t* __restrict mid = rows.slot[h] + c0;
            const float g = K.gf[h];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i) acc[i] = g * static_cast<float>(mid[i]);
        }
        // Two mirrored pairs per pass (fewer passes over acc).
        int32_t j = 1;
        for (; j + 1 <= pairs; j += 2) {
            const uint8_t* __restrict up1 = rows.slot[h - j] + c0;
            const uint8_t* __restrict down1 = rows.slot[h + j] + c0;
            const uint8_t* __restrict up2 = rows.slot[h - j - 1] + c0;
            const uint8_t* __restrict down2 = rows.slot[h + j + 1] + c0;
            const float g1 = K.gf[h + j], g2 = K.gf[h + j + 1];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i)
                acc[i] += g1 * static_cast<float>(static_cast<int32_t>(up1[i]) + down1[i]) +
                          g2 * static_cast<float>(static_cast<int32_t>(up2[i]) + down2[i]);
        }
        if (j <= pairs) {
            const uint8_t* __restrict up = rows.slot[h - j] + c0;
            const uint8_t* __restrict down = rows.slot[h + j] + c0;
            const float g = K.gf[h + j];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i) acc[i] += g * static_cast<float>(static_cast<int32_t>(up[i]) + down[i]);
        }
        if (lone) {
            const uint8_t* __restrict top = rows.slot[0] + c0;
            const float g = K.gf[0];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i) acc[i] += g * static_cast<float>(top[i]);
        }
        std::memcpy(col + c0, acc, len * sizeof(float));
    }

    const float inv = K.inverseTotalF;
    const float tol = K.toleranceF;
    for (size_t p0 = rows.begin; p0 < rows.end; p0 += kChunk) {
        const size_t len = rows.end - p0 < kChunk ? rows.end - p0 : kChunk;
        float acc[kChunk];
        uint8_t unsure[kChunk];
        {
            const float* __restrict mid = col + p0 + static_cast<size_t>(h) * b;
            const float g = K.gf[h];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i) acc[i] = g * mid[i];
        }
        int32_t j = 1;
        for (; j + 1 <= pairs; j += 2) {
            const float* __restrict left1 = col + p0 + static_cast<size_t>(h - j) * b;
            const float* __restrict right1 = col + p0 + static_cast<size_t>(h + j) * b;
            const float* __restrict left2 = col + p0 + static_cast<size_t>(h - j - 1) * b;
            const float* __restrict right2 = col + p0 + static_cast<size_t>(h + j + 1) * b;
            const float g1 = K.gf[h + j], g2 = K.gf[h + j + 1];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i) acc[i] += g1 * (left1[i] + right1[i]) + g2 * (left2[i] + right2[i]);
        }
        if (j <= pairs) {
            const float* __restrict left = col + p0 + static_cast<size_t>(h - j) * b;
            const float* __restrict right = col + p0 + static_cast<size_t>(h + j) * b;
            const float g = K.gf[h + j];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i) acc[i] += g * (left[i] + right[i]);
        }
        if (lone) {
            const float* __restrict first = col + p0;
            const float g = K.gf[0];
#pragma GCC ivdep
            for (size_t i = 0; i < len; ++i) acc[i] += g * first[i];
        }
        int32_t any = 0;
        uint8_t* __restrict dst = out + p0;
        for (size_t i = 0; i < len; ++i) {
            const float q = acc[i] * inv;
            const int32_t a = static_cast<int32_t>(q - q * tol);
            const int32_t c = static_cast<int32_t>(q + q * tol);
            dst[i] = static_cast<uint8_t>(a);
            unsure[i] = static_cast<uint8_t>(a != c);
            any |= a ^ c;
        }
        if (any) {
            // Eight flags at a time: unsure components are rare.
            for (size_t i0 = 0; i0 < len; i0 += 8) {
                uint64_t word = 0;
                std::memcpy(&word, unsure + i0, len - i0 < 8 ? len - i0 : 8);
                if (word == 0) continue;
                for (size_t i = i0; i < i0 + 8 && i < len; ++i)
                    if (unsure[i]) dst[i] = ExactComponent(rows, K, p0 + i);
            }
        }
    }
}

ZEL_DISPATCH_ROW_KERNEL(GaussianRowKernel, GaussianRow)

}  // namespace

uint16_t GaussianBlurAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const bool valid = size >= 2 && size <= kMaxGaussianSize;
    const int32_t n = valid ? size : 2;
    GaussianKernel K;
    if (valid && S->PixelType != PX_BINARY) BuildKernel(&K, n);
    return RunFilterFrame(S, D, region, n, valid, GaussianRowKernel(), &K, ScratchPerCacheByte(S, n, sizeof(float)));
}

}  // namespace zel
