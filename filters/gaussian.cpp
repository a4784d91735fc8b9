// Gaussian blur with the bytes of the double-precision weighted mean summed in
// a fixed order, computed fast.
//
// The weighted mean of a component is defined as t / W, where t adds
// value(r, s) x weight(r, s) in double precision with r outer and s inner, and
// the integer part of the quotient is stored. Reordering that sum changes its
// rounding, so a separable pass alone could change bytes. Instead:
//   1. A separable pass (vertical, then horizontal, with one-dimensional
//      weights g) gives an estimate of t / W whose distance from the literal
//      quotient is bounded: all terms are non-negative, so every rounding and
//      the difference between g(r) g(s) and weight(r, s) (measured when the
//      kernel is built) are relative errors of the whole sum.
//   2. When no integer lies within that bound of the estimate, its integer part
//      is the literal result. Otherwise (the estimate is within about 1e-13 of
//      an integer, which happens for flat windows and symmetric patterns) the
//      component is computed literally; a flat window of level v takes the
//      literal result for v from a table built with the kernel.
#include <cmath>
#include <cstring>

#include "filter_frame.h"
#include "simd.h"
#include "smoothing.h"

namespace zel {
namespace {

constexpr int32_t kMaxGaussianSize = 25;
constexpr size_t kChunk = 256;

struct GaussianKernel {
    int32_t n;
    double weight[kMaxGaussianSize * kMaxGaussianSize];  // row by row, as the literal sum reads them
    double total;                                         // W, summed in the same order
    double g[kMaxGaussianSize];                           // one-dimensional weights of the estimate
    double inverseTotal;
    double tolerance;  // relative bound of |estimate - literal quotient|
    uint8_t flat[256]; // literal result of a window whose values are all v
};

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
    }
    K->inverseTotal = 1.0 / W;

    // Largest relative difference between the product of the one-dimensional
    // weights and the literal weight, plus the rounding of that product.
    const double u = std::ldexp(1.0, -53);
    double eps = 0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t s = 0; s < n; ++s) {
            const double w = K->weight[r * n + s];
            const double e = std::fabs(K->g[r] * K->g[s] - w) / w;
            if (e > eps) eps = e;
        }
    eps += u;
    // Literal sum: n x n roundings of products and sums; estimate: 2n + 2
    // (vertical and horizontal products and sums); quotients and the product
    // with 1 / W: 4 more. The bound is doubled for second-order terms.
    const double roundings = static_cast<double>(n * n + 2 * n + 8);
    K->tolerance = 2 * (eps + roundings * u);

    for (int32_t v = 0; v < 256; ++v) {
        double t = 0;
        for (int32_t k = 0; k < n * n; ++k) t = t + static_cast<double>(v) * K->weight[k];
        K->flat[v] = static_cast<uint8_t>(static_cast<int32_t>(t / W));
    }
}

// The literal value of the component at byte p.
uint8_t LiteralComponent(const FilterRows& rows, const GaussianKernel& K, size_t p) {
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = K.n;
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

ZEL_INLINE void GaussianRow(const FilterRows& rows, uint8_t* __restrict out, void* context) {
    const GaussianKernel& K = *static_cast<const GaussianKernel*>(context);
    double* __restrict col = static_cast<double*>(rows.scratch);
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = K.n;
    const size_t lo = rows.begin, hi = rows.end + static_cast<size_t>(n - 1) * b;

    // Vertical pass: col[c] = sum over r of g(r) x slot r at column c.
    for (size_t c0 = lo; c0 < hi; c0 += kChunk) {
        const size_t len = hi - c0 < kChunk ? hi - c0 : kChunk;
        double acc[kChunk];
        {
            const uint8_t* __restrict src = rows.slot[0] + c0;
            const double g = K.g[0];
            for (size_t i = 0; i < len; ++i) acc[i] = g * static_cast<double>(src[i]);
        }
        for (int32_t r = 1; r < n; ++r) {
            const uint8_t* __restrict src = rows.slot[r] + c0;
            const double g = K.g[r];
            for (size_t i = 0; i < len; ++i) acc[i] += g * static_cast<double>(src[i]);
        }
        std::memcpy(col + c0, acc, len * sizeof(double));
    }

    // Horizontal pass, estimate of the quotient and the check.
    const double inv = K.inverseTotal;
    const double tol = K.tolerance;
    for (size_t p0 = rows.begin; p0 < rows.end; p0 += kChunk) {
        const size_t len = rows.end - p0 < kChunk ? rows.end - p0 : kChunk;
        double acc[kChunk];
        uint8_t unsure[kChunk];
        {
            const double* __restrict src = col + p0;
            const double g = K.g[0];
            for (size_t i = 0; i < len; ++i) acc[i] = g * src[i];
        }
        for (int32_t s = 1; s < n; ++s) {
            const double* __restrict src = col + p0 + static_cast<size_t>(s) * b;
            const double g = K.g[s];
            for (size_t i = 0; i < len; ++i) acc[i] += g * src[i];
        }
        uint8_t any = 0;
        uint8_t* __restrict dst = out + p0;
        for (size_t i = 0; i < len; ++i) {
            const double q = acc[i] * inv;
            const int32_t a = static_cast<int32_t>(q - q * tol);
            const int32_t c = static_cast<int32_t>(q + q * tol);
            dst[i] = static_cast<uint8_t>(a);
            unsure[i] = static_cast<uint8_t>(a != c);
            any |= unsure[i];
        }
        if (any)
            for (size_t i = 0; i < len; ++i)
                if (unsure[i]) dst[i] = LiteralComponent(rows, K, p0 + i);
    }
}

ZEL_DISPATCH_ROW_KERNEL(GaussianRowKernel, GaussianRow)

}  // namespace

uint16_t GaussianBlurAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const bool valid = size >= 2 && size <= kMaxGaussianSize;
    const int32_t n = valid ? size : 2;
    GaussianKernel K;
    if (valid && S->PixelType != PX_BINARY) BuildKernel(&K, n);
    return RunFilterFrame(S, D, region, n, valid, GaussianRowKernel(), &K, ScratchPerCacheByte(S, n, sizeof(double)));
}

}  // namespace zel
