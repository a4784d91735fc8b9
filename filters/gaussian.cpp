// SPDX-License-Identifier: MIT
// Gaussian blur with the bytes of the double-precision weighted mean summed in
// a fixed order, computed fast.
//
// The weighted mean of a component is defined as t / W, where t adds
// value(r, s) x weight(r, s) in double precision with r outer and s inner, and
// the integer part of the quotient is stored. Reordering that sum changes its
// rounding, so a separable pass alone could change bytes. Instead each chunk
// of a row goes through these steps, each exact in what it decides:
//   0. Blocks where every window is flat in one piece (uniform colour: the
//      window rows repeat one row, which repeats one pixel) take the literal
//      result of a flat window of level v from a table built with the kernel
//      (v or, through the truncation, v - 1); the runs of other blocks go on.
//   1. A separable estimate in single precision over the rest, fused block
//      by block: the vertical pass turns the bytes of the window rows straight
//      into the block's column sums, the horizontal pass reads them back from
//      the first-level cache and decides at once (one-dimensional weights g,
//      symmetric taps folded so that each weight multiplies the sum of its two
//      mirrored values; the vector levels fuse each product with the sum that
//      follows it). All terms are non-negative, so every rounding, the
//      difference between g(r) g(s) and weight(r, s) (measured when the kernel
//      is built) and the roundings of the literal sum itself are relative
//      errors of the whole quotient, bounded by `tolerance`. When no integer
//      lies within that bound of the estimate, its integer part is the
//      literal result. Where many are undecided, a channel of four-byte pixels
//      that holds one value over the chunk's windows (opaque alpha) is flat
//      throughout and takes its level's result from the table.
//   2. A few undecided components (about one in a thousand on photographs):
//      one by one, a flat window from the table; the same estimate in double
//      precision with its own, much smaller bound; otherwise the literal sum
//      (at once for windows up to 5 x 5, four components at a time in lanes
//      of doubles when there are four).
//   3. Many undecided components (flat areas, ramps and other linear content,
//      symmetric patterns, where the quotient lies within about 1e-13 of an
//      integer), in this order: where the bound of stage 1 is narrow enough,
//      those whose lower bound lies just under 255 (only windows flat at 255,
//      clipped highlights, come that close), from the table; flat windows,
//      found by the separable window minimum and maximum, from the table;
//      then, when many are still open, where every row repeats its pixels,
//      one pixel's results repeat along the chunk; where the window rows are
//      the previous output row's moved by nothing or one pixel, that row's
//      results repeat (equal windows, equal results); the rest by the literal
//      sum, run for 32 neighbouring components at once in vectors of doubles:
//      each lane does exactly the literal operations in the literal order
//      (separate multiplications and additions, no fused multiply-add), so
//      each lane's bytes are the literal ones; scattered ones as in stage 2.
//      A chunk left with few goes on as in stage 2. On the row after one
//      where those repeats settled a chunk, they are tried before the
//      estimate.
// Nothing is carried between rows but the previous output row's place, whether
// its repeats settled anything and the last pixel whose rows repeated, in the
// band's scratch block and started afresh at its first row, so any band of
// rows can be computed on its own.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "filter_frame.h"
#include "simd.h"
#include "smoothing.h"

#if ZEL_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

namespace zel {
namespace {

constexpr int32_t kMaxGaussianSize = 25;
constexpr size_t kChunk = 1024;
constexpr size_t kUniformBlock = 128;  // bytes of a chunk tested for uniform colour at once
// Undecided components in a group of kGroup from which the vector literal sum
// of the group costs less than stage 2 and 3 one by one.
constexpr uint32_t kGroupThreshold = 4;
// Undecided components in a chunk from which finding its flat windows at once
// pays.
constexpr uint32_t kChunkThreshold = 16;

struct GaussianKernel {
    int32_t n;
    double weight[kMaxGaussianSize * kMaxGaussianSize];  // row by row, as the literal sum reads them
    double total;                                         // W, summed in the same order
    double g[kMaxGaussianSize + 3];  // one-dimensional weights, index = tap (0 .. n - 1), then zeros to a whole vector
    float gf[kMaxGaussianSize];                           // the same in single precision
    double inverseTotal;
    float scaleLo, scaleHi;  // (1 -/+ tolerance) / W: the stage 1 bounds of the quotient from its sum
    double toleranceD;  // relative bound of stage 2
    bool topFlat;  // an undecided component whose stage 1 result is 254 is a window flat at 255
    uint8_t flat[256];  // literal result of a window whose values are all v
    alignas(16) uint8_t flatDrop[32];  // bit v % 8 of byte v / 8: flat[v] is v - 1 (else v)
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
    std::fill(std::begin(K->g), std::end(K->g), 0.0);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t o = k - half;
        K->g[k] = std::exp(-(static_cast<double>(o * o) / D));
        K->gf[k] = static_cast<float>(K->g[k]);
    }
    K->inverseTotal = 1.0 / W;

    const double ud = std::ldexp(1.0, -53), uf = std::ldexp(1.0, -24);
    // The literal sum: n x n products and sums, and its quotient.
    const double literal = static_cast<double>(n * n + 2) * ud;
    // Stage 1: conversions and the vertical mirrored sums are exact; a term
    // passes at most n / 2 + 1 roundings vertically (its product, then one
    // sum per further tap of the column) and n / 2 + 2 horizontally (the
    // mirrored sum, the product, the sums), then the product with the rounded
    // 1 / W (2) and the check's own arithmetic (4). The count below allows
    // two more than that. The vector levels fuse products with the sums that
    // follow them (one rounding for two), which the count covers too.
    const double stepsF = static_cast<double>(2 * (n / 2 + 2) + 1 + 2 + 4);
    // Stage 2: a term passes at most 2 n + 2 roundings in the sums: its
    // product and n / 4 + 1 in its row's partial sum, then either two
    // joining the four and, with its row's weight, n + 1 in the total, or
    // (the vector form) n + 1 in its lane's total and two joining the lanes;
    // then the same quotient and check.
    const double stepsD = static_cast<double>(2 * n + 2 + 2 + 4);
    const double relativeF = WeightMismatch(*K, K->gf) + stepsF * uf + literal;
    const double relativeD = WeightMismatch(*K, K->g) + ud + stepsD * ud + literal;
    // The terms above are first order: the bounds are products of some
    // twenty factors 1 + e with |e| below relativeF (about 1e-6), whose
    // second-order part is near relativeF squared (1e-12, a millionth of the
    // bound). A quarter more covers it many times over; every undecided
    // component costs an exact sum, so the bound is kept that close.
    const double toleranceF = 1.25 * relativeF;
    K->scaleLo = static_cast<float>((1 - toleranceF) / W);
    K->scaleHi = static_cast<float>((1 + toleranceF) / W);
    K->toleranceD = 2 * relativeD;  // stage 2 decides few components: doubled, its cost does not matter
    // Stage 1 leaves a component undecided with the result 254 only when its
    // lower bound is at least 254 and its upper bound at least 255. The
    // bounds are 2 toleranceF apart and their products and scales round four
    // times, so its exact quotient (never below the lower bound) is at least
    // 255 (1 - 2 toleranceF - 8 uf). A window with any value below 255 has an
    // exact quotient at most 255 sum(w) / W - wMin / W, and the exact sum of
    // the weights sum(w) is W within (n n + 2) ud. Where the first bound lies
    // above the second, such a component is a window flat at 255: clipped
    // highlights, which the estimate leaves undecided since their quotient
    // lies within its bound of 255 (the comparison keeps 1e-9 to spare). For
    // windows of 12 and over 13 the bound of stage 1 is too wide for this.
    const double wMin = *std::min_element(K->weight, K->weight + n * n);
    const double closest = 255 * (1 - 2 * toleranceF - 8 * uf);
    K->topFlat = closest > 255 * (1 + static_cast<double>(n * n + 2) * ud) - wMin / W + 1e-9;

    for (int32_t v = 0; v < 256; ++v) {
        double t = 0;
        for (int32_t k = 0; k < n * n; ++k) t = t + static_cast<double>(v) * K->weight[k];
        K->flat[v] = static_cast<uint8_t>(static_cast<int32_t>(t / W));
    }
    std::memset(K->flatDrop, 0, sizeof K->flatDrop);
    for (int32_t v = 0; v < 256; ++v)
        if (K->flat[v] != v) K->flatDrop[v >> 3] = static_cast<uint8_t>(K->flatDrop[v >> 3] | (1u << (v & 7)));
}

// The literal sum of the component at byte p. kN > 0: windows of that size,
// known when compiled so that the loops unroll; 0: any size, from K.
template <int32_t kN>
ZEL_INLINE uint8_t LiteralComponentOf(const FilterRows& rows, const GaussianKernel& K, size_t p) {
    const int32_t n = kN > 0 ? kN : K.n;
    const size_t b = static_cast<size_t>(rows.b);
    double t = 0;
    const double* w = K.weight;
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = rows.slot[r] + p;
        for (int32_t s = 0; s < n; ++s) t = t + static_cast<double>(row[static_cast<size_t>(s) * b]) * *w++;
    }
    return static_cast<uint8_t>(static_cast<int32_t>(t / K.total));
}
ZEL_INLINE uint8_t LiteralComponent(const FilterRows& rows, const GaussianKernel& K, size_t p) {
    return K.n == 3 ? LiteralComponentOf<3>(rows, K, p) : LiteralComponentOf<0>(rows, K, p);
}

// Windows up to this size take the literal sum at once: for them it costs no
// more than the double-precision estimate that would try to avoid it.
constexpr int32_t kLiteralFirst = 5;

// True when every value of the window of the component at byte p equals its
// first, row by row (most windows that are not flat differ in their first
// rows).
ZEL_INLINE bool FlatWindow(const FilterRows& rows, size_t p, int32_t n) {
    const size_t b = static_cast<size_t>(rows.b);
    const uint8_t v0 = rows.slot[0][p];
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = rows.slot[r] + p;
        uint32_t differ = 0;
        if (b == 1) {  // contiguous: vectorises
            for (int32_t s = 0; s < n; ++s) differ |= static_cast<uint32_t>(row[s] ^ v0);
        } else {
            for (int32_t s = 0; s < n; ++s) differ |= static_cast<uint32_t>(row[static_cast<size_t>(s) * b] ^ v0);
        }
        if (differ != 0) return false;
    }
    return true;
}

// Stage 2's separable sum of the component at byte p in double precision:
// each row in four partial sums (tap s in sum s % 4), joined in pairs.
ZEL_INLINE double SeparableSum(const FilterRows& rows, const GaussianKernel& K, size_t p) {
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = K.n;
    double t2 = 0;
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = rows.slot[r] + p;
        double h[4] = {0, 0, 0, 0};
        int32_t s = 0;
        for (; s + 4 <= n; s += 4)
            for (int32_t l = 0; l < 4; ++l)
                h[l] += K.g[s + l] * static_cast<double>(row[static_cast<size_t>(s + l) * b]);
        for (; s < n; ++s) h[s % 4] += K.g[s] * static_cast<double>(row[static_cast<size_t>(s) * b]);
        t2 += K.g[r] * ((h[0] + h[1]) + (h[2] + h[3]));
    }
    return t2;
}

#if ZEL_HAVE_AVX2_DISPATCH
// The same for one-byte pixels in AVX2 registers: the four partial sums of a
// row are the lanes of a vector (products fused with the sums that follow
// them), the rows are added lane by lane with their weights, and the lanes
// joined in pairs at the end.
ZEL_TARGET_AVX2_FMA double SeparableSumAvx2(const FilterRows& rows, const GaussianKernel& K, size_t p) {
    const int32_t n = K.n;
    __m256d t = _mm256_setzero_pd();
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* row = rows.slot[r] + p;
        __m256d h = _mm256_setzero_pd();
        int32_t s = 0;
        for (; s + 4 <= n; s += 4) {
            uint32_t four;
            std::memcpy(&four, row + s, sizeof four);
            const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(four))));
            h = _mm256_fmadd_pd(_mm256_loadu_pd(K.g + s), v, h);
        }
        if (s < n) {  // the last taps; the lanes past them have weight 0 (and repeat the last value)
            const int32_t last = n - 1;
            const __m128i four = _mm_setr_epi32(row[s], row[std::min(s + 1, last)], row[std::min(s + 2, last)],
                                                row[std::min(s + 3, last)]);
            h = _mm256_fmadd_pd(_mm256_loadu_pd(K.g + s), _mm256_cvtepi32_pd(four), h);
        }
        t = _mm256_fmadd_pd(_mm256_set1_pd(K.g[r]), h, t);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, t);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}
#endif

// Stages 2 and 3 for the single component at byte p; a flat window (when not
// known to be none) takes its level's literal result from the table. Flat
// windows are tried first: the estimate cannot decide them. kVector: the
// separable sum of one-byte pixels in AVX2 registers.
template <bool kVector>
uint8_t ExactComponent(const FilterRows& rows, const GaussianKernel& K, size_t p, bool checkFlat) {
    const int32_t n = K.n;
    if (n <= kLiteralFirst) return LiteralComponent(rows, K, p);
    if (checkFlat && FlatWindow(rows, p, n)) return K.flat[rows.slot[0][p]];
    double t2;
#if ZEL_HAVE_AVX2_DISPATCH
    if (kVector && rows.b == 1)
        t2 = SeparableSumAvx2(rows, K, p);
    else
#endif
        t2 = SeparableSum(rows, K, p);
    const double q2 = t2 * K.inverseTotal;
    const int32_t lo = static_cast<int32_t>(q2 - q2 * K.toleranceD);
    const int32_t hi = static_cast<int32_t>(q2 + q2 * K.toleranceD);
    if (lo == hi) return static_cast<uint8_t>(lo);
    return LiteralComponent(rows, K, p);
}

using Doubles4 = double __attribute__((vector_size(32)));
using Ints4 = int32_t __attribute__((vector_size(16)));

// The literal sums of the components at bytes p[0 .. 3] at once, one in each
// lane: each lane does exactly the operations of LiteralComponent, in its
// order (separate multiplications and additions).
ZEL_INLINE void LiteralLanes(const FilterRows& rows, const GaussianKernel& K, const size_t* p, uint8_t* result) {
    const size_t b = static_cast<size_t>(rows.b);
    Doubles4 t = {0, 0, 0, 0};
    const double* w = K.weight;
    for (int32_t r = 0; r < K.n; ++r) {
        const uint8_t* row = rows.slot[r];
        for (int32_t s = 0; s < K.n; ++s, ++w) {
            const size_t o = static_cast<size_t>(s) * b;
            const Ints4 bytes = {row[p[0] + o], row[p[1] + o], row[p[2] + o], row[p[3] + o]};
            const Doubles4 v = __builtin_convertvector(bytes, Doubles4);  // exact, like the scalar conversion
            const Doubles4 weight = {*w, *w, *w, *w};
            t = t + v * weight;
        }
    }
    const Doubles4 q = t / Doubles4{K.total, K.total, K.total, K.total};
    for (size_t l = 0; l < 4; ++l) result[l] = static_cast<uint8_t>(static_cast<int32_t>(q[l]));
}

// Stage 3 for the components at bytes p .. p + len - 1 (len <= kGroup) at
// once: the window rows of the group are converted to doubles once, then each
// lane adds value x weight in the literal order, one separate multiplication
// and addition per window position.
constexpr size_t kGroup = 32;  // ManyUndecided reads a group's bits as one 32-bit word

ZEL_INLINE void LiteralGroup(const FilterRows& rows, const GaussianKernel& K, size_t p, size_t len,
                             uint8_t* __restrict dst) {
    constexpr size_t kSpan = kGroup + (kMaxGaussianSize - 1) * 4;
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = K.n;
    const size_t span = len + static_cast<size_t>(n - 1) * b;
    const size_t used = kGroup + static_cast<size_t>(n - 1) * b;
    double values[kMaxGaussianSize][kSpan];
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* __restrict row = rows.slot[r] + p;
        double* __restrict to = values[r];
        for (size_t k = 0; k < span; ++k) to[k] = static_cast<double>(row[k]);
        for (size_t k = span; k < used; ++k) to[k] = 0;  // lanes past the row's end, not stored
    }
    Doubles4 t[kGroup / 4];
    for (size_t j = 0; j < kGroup / 4; ++j) t[j] = Doubles4{0, 0, 0, 0};
    const double* w = K.weight;
    for (int32_t r = 0; r < n; ++r) {
        const double* row = values[r];
        for (int32_t s = 0; s < n; ++s, ++w) {
            const Doubles4 weight = {*w, *w, *w, *w};
            const double* x = row + static_cast<size_t>(s) * b;
            for (size_t j = 0; j < kGroup / 4; ++j) {
                Doubles4 v;
                std::memcpy(&v, x + 4 * j, sizeof v);
                t[j] = t[j] + v * weight;
            }
        }
    }
    const Doubles4 total = {K.total, K.total, K.total, K.total};
    uint8_t result[kGroup];
    for (size_t j = 0; j < kGroup / 4; ++j) {
        const Doubles4 q = t[j] / total;
        for (size_t l = 0; l < 4; ++l) result[4 * j + l] = static_cast<uint8_t>(static_cast<int32_t>(q[l]));
    }
    std::memcpy(dst, result, len);
}

// level[i] = K.flat[v[i]] for i < len.
ZEL_INLINE void FlatLevelsTable(const GaussianKernel& K, const uint8_t* __restrict v, uint8_t* __restrict level,
                                size_t len) {
    for (size_t i = 0; i < len; ++i) level[i] = K.flat[v[i]];
}

#if ZEL_HAVE_AVX2_DISPATCH
// K.flat of the 32 bytes of x from the bits of flatDrop: the byte v / 8 picked
// by a byte shuffle from whichever 16-byte half holds it (a shuffle gives 0
// where its index has the top bit set: the index is pushed there for the
// other half), bit v % 8 of it picked by a shuffled power of two, and v
// lowered by one where it is set.
struct FlatTables {
    __m256i low, high, powers;
};
ZEL_TARGET_AVX2 ZEL_INLINE FlatTables FlatTablesOf(const GaussianKernel& K) {
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(K.flatDrop));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(K.flatDrop + 16));
    return FlatTables{_mm256_broadcastsi128_si256(low), _mm256_broadcastsi128_si256(high),
                      _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull))};
}
ZEL_TARGET_AVX2 ZEL_INLINE __m256i FlatLevels32(const FlatTables& T, __m256i x) {
    const __m256i index = _mm256_and_si256(_mm256_srli_epi16(x, 3), _mm256_set1_epi8(31));
    const __m256i inLow = _mm256_shuffle_epi8(T.low, _mm256_adds_epu8(index, _mm256_set1_epi8(0x70)));
    const __m256i inHigh = _mm256_shuffle_epi8(T.high, _mm256_sub_epi8(index, _mm256_set1_epi8(16)));
    const __m256i bit = _mm256_shuffle_epi8(T.powers, _mm256_and_si256(x, _mm256_set1_epi8(7)));
    const __m256i drop = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_or_si256(inLow, inHigh), bit), bit);
    return _mm256_add_epi8(x, drop);  // drop is -1 where set
}

ZEL_TARGET_AVX2 void FlatLevelsAvx2(const GaussianKernel& K, const uint8_t* __restrict v, uint8_t* __restrict level,
                                    size_t len) {
    const FlatTables T = FlatTablesOf(K);
    size_t i = 0;
    for (; i + 32 <= len; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(level + i), FlatLevels32(T, x));
    }
    FlatLevelsTable(K, v + i, level + i, len - i);
}
#endif

// FlatLevelsTable, 32 at a time on the vector levels (kVector).
template <bool kVector>
ZEL_INLINE void FlatLevels(const GaussianKernel& K, const uint8_t* __restrict v, uint8_t* __restrict level,
                           size_t len) {
#if ZEL_HAVE_AVX2_DISPATCH
    if constexpr (kVector) return FlatLevelsAvx2(K, v, level, len);
#endif
    FlatLevelsTable(K, v, level, len);
}

// lo[k] becomes the minimum (kLo) and hi[k] the maximum (kHi) of its own value
// (unless kFirst) and x[j][k] for the kCount sources x.
template <bool kLo, bool kHi, bool kFirst, int kCount>
ZEL_INLINE void RangeOf(uint8_t* __restrict lo, uint8_t* __restrict hi, const uint8_t* const* x, size_t len) {
    const uint8_t* __restrict x0 = x[0];
    const uint8_t* __restrict x1 = x[kCount > 1 ? 1 : 0];
    const uint8_t* __restrict x2 = x[kCount > 2 ? 2 : 0];
    const uint8_t* __restrict x3 = x[kCount > 3 ? 3 : 0];
    for (size_t k = 0; k < len; ++k) {
        uint8_t a = x0[k], b = x0[k];
        if (kCount > 1) a = std::min(a, x1[k]), b = std::max(b, x1[k]);
        if (kCount > 2) a = std::min(a, x2[k]), b = std::max(b, x2[k]);
        if (kCount > 3) a = std::min(a, x3[k]), b = std::max(b, x3[k]);
        if (kLo) lo[k] = kFirst ? a : std::min(lo[k], a);
        if (kHi) hi[k] = kFirst ? b : std::max(hi[k], b);
    }
}

// The same over count sources, four at a time.
template <bool kLo, bool kHi>
ZEL_INLINE void RangeOver(uint8_t* __restrict lo, uint8_t* __restrict hi, const uint8_t* const* x, int count,
                          size_t len) {
    for (int j = 0; j < count; j += 4) {
        const int m = count - j < 4 ? count - j : 4;
        if (j == 0) {
            switch (m) {
                case 1: RangeOf<kLo, kHi, true, 1>(lo, hi, x, len); break;
                case 2: RangeOf<kLo, kHi, true, 2>(lo, hi, x, len); break;
                case 3: RangeOf<kLo, kHi, true, 3>(lo, hi, x, len); break;
                default: RangeOf<kLo, kHi, true, 4>(lo, hi, x, len); break;
            }
        } else {
            switch (m) {
                case 1: RangeOf<kLo, kHi, false, 1>(lo, hi, x + j, len); break;
                case 2: RangeOf<kLo, kHi, false, 2>(lo, hi, x + j, len); break;
                case 3: RangeOf<kLo, kHi, false, 3>(lo, hi, x + j, len); break;
                default: RangeOf<kLo, kHi, false, 4>(lo, hi, x + j, len); break;
            }
        }
    }
}

// Window minimum and maximum of the components at bytes p .. p + len - 1,
// separably: over the n window rows, then over the n columns.
ZEL_INLINE void WindowRange(const FilterRows& rows, size_t p, size_t len, uint8_t* __restrict lo,
                            uint8_t* __restrict hi) {
    constexpr size_t kSpan = kChunk + (kMaxGaussianSize - 1) * 4;
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = rows.n;
    const size_t span = len + static_cast<size_t>(n - 1) * b;
    uint8_t colLo[kSpan], colHi[kSpan];
    const uint8_t* x[kMaxGaussianSize];
    for (int32_t r = 0; r < n; ++r) x[r] = rows.slot[r] + p;
    RangeOver<true, true>(colLo, colHi, x, n, span);
    for (int32_t s = 0; s < n; ++s) x[s] = colLo + static_cast<size_t>(s) * b;
    RangeOver<true, false>(lo, nullptr, x, n, len);
    for (int32_t s = 0; s < n; ++s) x[s] = colHi + static_cast<size_t>(s) * b;
    RangeOver<false, true>(nullptr, hi, x, n, len);
}

// Calls f(i) for every i < len whose bit is set in mask (bit i % 8 of byte
// i / 8; the mask holds kChunk / 8 bytes, so whole words can be read). The
// words with bits set are found first, without a branch, then only those
// are visited: a chunk's few undecided components cost a branch the
// processor cannot foresee each, not one for every word.
template <typename F>
ZEL_INLINE void ForEachOpen(const uint8_t* mask, size_t len, F f) {
    const size_t bytes = (len + 7) / 8;
    static_assert(kChunk / 64 <= 32, "a chunk's mask words fit one word of bits");
    uint32_t words = 0;  // bit k: bytes 8 k .. 8 k + 7 hold a set bit
    for (size_t k = 0; k < bytes; k += 8) {
        uint64_t word;
        std::memcpy(&word, mask + k, sizeof word);
        if (bytes - k < 8) word &= (uint64_t{1} << (8 * (bytes - k))) - 1;
        words |= static_cast<uint32_t>(word != 0) << (k / 8);
    }
    for (; words != 0; words &= words - 1) {
        const size_t k = 8 * static_cast<size_t>(__builtin_ctz(words));
        uint64_t word;
        std::memcpy(&word, mask + k, sizeof word);
        if (bytes - k < 8) word &= (uint64_t{1} << (8 * (bytes - k))) - 1;
        for (; word != 0; word &= word - 1) f(8 * k + static_cast<size_t>(__builtin_ctzll(word)));
    }
}

// True when x[k] == y[k] for every k < len (the C library's comparison stops
// at the first difference; the first eight bytes are compared in place, which
// settles most calls on varied content without the call).
ZEL_INLINE bool SameBytes(const uint8_t* x, const uint8_t* y, size_t len) {
    if (len >= 8) {
        uint64_t u, v;
        std::memcpy(&u, x, sizeof u);
        std::memcpy(&v, y, sizeof v);
        if (u != v) return false;
    }
    return std::memcmp(x, y, len) == 0;
}

// True when every window of the components at bytes p .. p + len - 1 is flat
// in one piece: all n rows over the bytes the windows read repeat the first
// row, and the first row repeats its first pixel.
ZEL_INLINE bool UniformWindowsPlain(const FilterRows& rows, size_t p, size_t len) {
    const size_t b = static_cast<size_t>(rows.b);
    const size_t span = len + static_cast<size_t>(rows.n - 1) * b;
    const uint8_t* first = rows.slot[0] + p;
    if (!SameBytes(first + b, first, span - b)) return false;
    for (int32_t r = 1; r < rows.n; ++r)
        if (!SameBytes(rows.slot[r] + p, first, span)) return false;
    return true;
}

#if ZEL_HAVE_AVX2_DISPATCH
// True when x[k] == y[k] for every k < len (at least 32): whole vectors, the
// last one ending at len.
ZEL_TARGET_AVX2 ZEL_INLINE bool SameBytesAvx2(const uint8_t* x, const uint8_t* y, size_t len) {
    const __m256i* vx = reinterpret_cast<const __m256i*>(x);
    const __m256i* vy = reinterpret_cast<const __m256i*>(y);
    const size_t last = len - 32;
    __m256i differ = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + last)),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + last)));
    for (size_t k = 0; k < last; k += 32, ++vx, ++vy)
        differ = _mm256_or_si256(differ, _mm256_xor_si256(_mm256_loadu_si256(vx), _mm256_loadu_si256(vy)));
    return _mm256_testz_si256(differ, differ) != 0;
}

// UniformWindowsPlain in AVX2 registers, one call for the n rows, where the
// windows read span >= 32 + b bytes.
ZEL_HOT_ALIGNED ZEL_TARGET_AVX2 bool UniformWindowsAvx2(const FilterRows& rows, size_t p, size_t span) {
    const size_t b = static_cast<size_t>(rows.b);
    const uint8_t* first = rows.slot[0] + p;
    if (!SameBytesAvx2(first + b, first, span - b)) return false;
    for (int32_t r = 1; r < rows.n; ++r)
        if (!SameBytesAvx2(rows.slot[r] + p, first, span)) return false;
    return true;
}
#endif

// UniformWindowsPlain, or on the vector levels (kVector) its AVX2 form,
// called only when the first row's first eight bytes repeat its first pixel
// (which settles most blocks of varied content at once).
template <bool kVector>
ZEL_INLINE bool UniformWindows(const FilterRows& rows, size_t p, size_t len) {
#if ZEL_HAVE_AVX2_DISPATCH
    const size_t b = static_cast<size_t>(rows.b);
    const size_t span = len + static_cast<size_t>(rows.n - 1) * b;
    if (kVector && span >= 32 + b) {
        const uint8_t* first = rows.slot[0] + p;
        uint64_t u, v;
        std::memcpy(&u, first, sizeof u);
        std::memcpy(&v, first + b, sizeof v);
        return u == v && UniformWindowsAvx2(rows, p, span);
    }
#endif
    return UniformWindowsPlain(rows, p, len);
}

// True when each of the n rows repeats itself pixel by pixel over the bytes
// the windows of p .. p + len - 1 read (content constant along the rows, such
// as vertical ramps): then the window of p + b is the window of p.
ZEL_INLINE bool RowsRepeatPixels(const FilterRows& rows, size_t p, size_t len) {
    const size_t b = static_cast<size_t>(rows.b);
    const size_t span = len + static_cast<size_t>(rows.n - 1) * b;
    for (int32_t r = 0; r < rows.n; ++r)
        if (!SameBytes(rows.slot[r] + p + b, rows.slot[r] + p, span - b)) return false;
    return true;
}

// The state a band's kernel calls carry from row to row, at the start of the
// scratch block.
struct RowState {
    const uint8_t* previousOut;  // the previous output row of the band
    bool repeated;               // a chunk of it was settled by RepeatOrMove
    bool pixelKnown;             // pixelColumn and pixelResult hold a pixel of RepeatedPixels
    uint8_t pixelColumn[kMaxGaussianSize * 4];
    uint8_t pixelResult[4];
};

// True when window row r of p .. p + len - 1 is window row r + 1 of the
// previous output row (row 0: the row that left) at d bytes further, for
// every r and every byte those windows read: then the window of p is the
// previous row's window of p + d.
ZEL_INLINE bool MovedWindows(const FilterRows& rows, size_t p, size_t len, ptrdiff_t d) {
    const size_t span = len + static_cast<size_t>(rows.n - 1) * static_cast<size_t>(rows.b);
    const uint8_t* earlier = rows.leaving;
    for (int32_t r = 0; r < rows.n; ++r) {
        if (!SameBytes(rows.slot[r] + p, earlier + p + d, span)) return false;
        earlier = rows.slot[r];
    }
    return true;
}

// Clears bits first .. first + count - 1 of mask (bit i: bit i % 8 of byte
// i / 8).
ZEL_INLINE void ClearBits(uint8_t* mask, size_t first, size_t count) {
    size_t i = first;
    const size_t end = first + count;
    for (; i < end && i % 8 != 0; ++i) mask[i / 8] = static_cast<uint8_t>(mask[i / 8] & ~(1u << (i % 8)));
    if (end - i >= 8) {
        std::memset(mask + i / 8, 0, (end - i) / 8);
        i += (end - i) & ~size_t{7};
    }
    for (; i < end; ++i) mask[i / 8] = static_cast<uint8_t>(mask[i / 8] & ~(1u << (i % 8)));
}

// Copies into dst + q .. dst + q + m - 1 (the results of p0 + q onwards)
// the previous row's results where the windows of all of them moved by 0 or
// by one pixel either way, clearing their bits in open (when given); returns
// how many it copied. Positions whose moved window has no previous result
// (p + d outside begin .. end) keep theirs.
ZEL_INLINE size_t RepeatMoved(const FilterRows& rows, const uint8_t* previous, size_t p0, size_t q, size_t m,
                              uint8_t* __restrict dst, uint8_t* __restrict open) {
    const ptrdiff_t b = rows.b;
    for (ptrdiff_t d : {ptrdiff_t{0}, b, -b}) {
        const ptrdiff_t lo = std::max(static_cast<ptrdiff_t>(p0 + q), static_cast<ptrdiff_t>(rows.begin) - d);
        const ptrdiff_t hi = std::min(static_cast<ptrdiff_t>(p0 + q + m), static_cast<ptrdiff_t>(rows.end) - d);
        if (hi <= lo || !MovedWindows(rows, static_cast<size_t>(lo), static_cast<size_t>(hi - lo), d)) continue;
        const size_t first = static_cast<size_t>(lo) - p0, count = static_cast<size_t>(hi - lo);
        std::memcpy(dst + first, previous + lo + d, count);
        if (open != nullptr) ClearBits(open, first, count);
        return count;
    }
    return 0;
}

// The same for dst (the results of p0 .. p0 + len - 1), block by block; true
// when that settled them all.
ZEL_INLINE bool RepeatPrevious(const FilterRows& rows, const uint8_t* previous, size_t p0, size_t len,
                               uint8_t* __restrict dst, uint8_t* __restrict open) {
    size_t repeated = 0;
    for (size_t q = 0; q < len; q += kUniformBlock)
        repeated += RepeatMoved(rows, previous, p0, q, len - q < kUniformBlock ? len - q : kUniformBlock, dst, open);
    return repeated == len;
}

// A run of components p .. p + count - 1 of a row that a stage leaves to the
// next ones.
struct Run {
    size_t p, count;
};
constexpr size_t kMaxRuns = kChunk / kUniformBlock + 2;  // every block apart, and the two ends

// Stage 0 on the chunk c0 .. c0 + clen - 1, block by block: blocks of uniform
// colour (backgrounds, panels, clipped highlights), whose every window is flat
// at its own component's level, take their results from the table. Lists in
// runs the runs of neighbouring blocks that are not uniform, which the other
// stages compute, and returns how many there are.
template <bool kVector>
ZEL_INLINE size_t FlatBlocks(const FilterRows& rows, const GaussianKernel& K, size_t c0, size_t clen,
                             uint8_t* __restrict out, Run* runs) {
    size_t count = 0;
    for (size_t q = 0; q < clen; q += kUniformBlock) {
        const size_t m = clen - q < kUniformBlock ? clen - q : kUniformBlock;
        if (UniformWindows<kVector>(rows, c0 + q, m)) {
            if (rows.b == 1)  // one value throughout
                std::memset(out + c0 + q, K.flat[rows.slot[0][c0 + q]], m);
            else
                FlatLevels<kVector>(K, rows.slot[0] + c0 + q, out + c0 + q, m);
        } else if (count > 0 && runs[count - 1].p + runs[count - 1].count == c0 + q) {
            runs[count - 1].count += m;
        } else {
            runs[count++] = Run{c0 + q, m};
        }
    }
    return count;
}

// Stage 1, fused: the separable estimate block by block of kBlock outputs.
// The vertical pass turns the window rows' bytes straight into column sums
// of the block (the block plus the n - 1 pixels its windows reach, in a
// local array that stays in the first-level cache), the horizontal pass reads
// them back and decides each output at once; nothing else is written between
// the two passes. Mirrored taps are added before their weight multiplies them
// (exact for the vertical pass, where the sums are integers below 2^24); the
// middle tap, and tap 0 of an even window, have no mirror.
constexpr size_t kBlock = kChunk;  // outputs per block of the estimate: smaller blocks paid more in setup than they saved
constexpr size_t kColumns = kBlock + (kMaxGaussianSize - 1) * 4 + 8;  // column sums a block reads, whole vectors

// The taps of a window of size n: the middle one and (even n) tap 0 alone,
// then npairs mirrored pairs h - j, h + j of weight g[h + j]. The middle
// tap's weight is exp(0), exactly 1: its values are summed unmultiplied (the
// same sums as with the product).
struct Taps {
    int32_t h, npairs;
    bool even;
    float gZero, g[kMaxGaussianSize / 2];
};
ZEL_INLINE Taps TapsOf(const GaussianKernel& K) {
    Taps T;
    T.h = K.n / 2;
    T.even = K.n % 2 == 0;
    T.npairs = (K.n - 1) / 2;
    T.gZero = K.gf[0];
    for (int32_t j = 1; j <= T.npairs; ++j) T.g[j - 1] = K.gf[T.h + j];
    return T;
}

// One column sum of the window rows at byte p (the sums of the vector loops
// below, in their order, without fusing).
ZEL_INLINE float ColumnSum(const FilterRows& rows, const Taps& T, size_t p) {
    float c = static_cast<float>(rows.slot[T.h][p]);
    if (T.even) c = c + T.gZero * static_cast<float>(rows.slot[0][p]);
    for (int32_t j = 1; j <= T.npairs; ++j)
        c = c + T.g[j - 1] * static_cast<float>(static_cast<int32_t>(rows.slot[T.h - j][p]) +
                                                static_cast<int32_t>(rows.slot[T.h + j][p]));
    return c;
}

#if ZEL_HAVE_AVX2_DISPATCH
ZEL_TARGET_AVX2_FMA ZEL_INLINE __m256i WidenBytes8(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
// The eight column sums at byte p into col, in AVX2 registers (products
// fused with the sums that follow them). kPairs as for the decision below.
template <int kPairs>
ZEL_TARGET_AVX2_FMA ZEL_INLINE void ColumnSums8(const FilterRows& rows, const Taps& T, size_t p, float* col) {
    const int32_t npairs = kPairs >= 0 ? kPairs : T.npairs;
    const bool even = kPairs >= 0 ? false : T.even;
    __m256 c = _mm256_cvtepi32_ps(WidenBytes8(rows.slot[T.h] + p));
    if (even)
        c = _mm256_add_ps(c, _mm256_mul_ps(_mm256_set1_ps(T.gZero), _mm256_cvtepi32_ps(WidenBytes8(rows.slot[0] + p))));
    for (int32_t j = 1; j <= npairs; ++j) {
        const __m256i pair = _mm256_add_epi32(WidenBytes8(rows.slot[T.h - j] + p), WidenBytes8(rows.slot[T.h + j] + p));
        c = _mm256_fmadd_ps(_mm256_set1_ps(T.g[j - 1]), _mm256_cvtepi32_ps(pair), c);
    }
    _mm256_storeu_ps(col, c);
}

// Column sums col[k] for k < avail, eight at a time, two vectors a step, the
// last eight ending at avail (recomputing some: the same sums) when avail is
// not a whole number of vectors; returns how many it did (avail, or 0 when
// avail < 8). Called only from the vector levels' kernels.
template <int kPairs>
ZEL_TARGET_AVX2_FMA ZEL_INLINE size_t ColumnSumsAvx2Of(const FilterRows& rows, const Taps& T, size_t p0, size_t avail,
                                                   float* __restrict col) {
    if (avail < 8) return 0;
    size_t k = 0;
    for (; k + 16 <= avail; k += 16) {
        ColumnSums8<kPairs>(rows, T, p0 + k, col + k);
        ColumnSums8<kPairs>(rows, T, p0 + k + 8, col + k + 8);
    }
    if (k + 8 <= avail) {
        ColumnSums8<kPairs>(rows, T, p0 + k, col + k);
        k += 8;
    }
    if (k < avail) ColumnSums8<kPairs>(rows, T, p0 + avail - 8, col + avail - 8);
    return avail;
}

ZEL_HOT_ALIGNED ZEL_TARGET_AVX2_FMA size_t ColumnSumsAvx2(const FilterRows& rows, const Taps& T, size_t p0,
                                                      size_t avail, float* __restrict col) {
    if (!T.even && T.npairs == 1) return ColumnSumsAvx2Of<1>(rows, T, p0, avail, col);
    if (!T.even && T.npairs == 2) return ColumnSumsAvx2Of<2>(rows, T, p0, avail, col);
    if (!T.even && T.npairs == 3) return ColumnSumsAvx2Of<3>(rows, T, p0, avail, col);
    return ColumnSumsAvx2Of<-1>(rows, T, p0, avail, col);
}
#endif

// Column sums col[k] for k < count of the window rows at byte p0 + k; bytes
// at or past readEnd (the end of what the windows of the row's outputs
// cover: the rows may be read in place, with other memory past it) give 0.
// kVector: eight at a time in AVX2 registers.
template <bool kVector>
ZEL_INLINE void ColumnSums(const FilterRows& rows, const Taps& T, size_t p0, size_t count, size_t readEnd,
                           float* __restrict col) {
    const size_t avail = std::min(count, readEnd - p0);
    size_t k = 0;
#if ZEL_HAVE_AVX2_DISPATCH
    if constexpr (kVector) k = ColumnSumsAvx2(rows, T, p0, avail, col);
#endif
    for (; k < avail; ++k) col[k] = ColumnSum(rows, T, p0 + k);
    for (; k < count; ++k) col[k] = 0;
}

// The horizontal pass and the decision for the outputs i < count (a whole
// number of kDecide) of a block from its column sums: lo8[i] is the integer
// part of the lower bound of the quotient, and bit l of mask[k] is set where
// the bounds of output 8 k + l straddle an integer; returns how many are.
constexpr size_t kDecide = 32;  // outputs decided at once: four vectors narrow to one of bytes

ZEL_INLINE uint32_t Decide(const float* col, const Taps& T, size_t b, size_t count, float scaleLo, float scaleHi,
                           uint8_t* __restrict lo8, uint8_t* __restrict mask) {
    const size_t mid = static_cast<size_t>(T.h) * b;
    uint32_t open = 0;
    for (size_t k = 0; k < count / 8; ++k) {
        uint32_t bits = 0;
        for (size_t l = 0; l < 8; ++l) {
            const size_t i = 8 * k + l;
            const float* c = col + i;
            float acc = c[mid];
            if (T.even) acc = acc + T.gZero * c[0];
            for (int32_t j = 0; j < T.npairs; ++j) {
                const size_t o = static_cast<size_t>(j + 1) * b;
                acc = acc + T.g[j] * (c[mid - o] + c[mid + o]);
            }
            const int32_t lo = static_cast<int32_t>(acc * scaleLo), hi = static_cast<int32_t>(acc * scaleHi);
            lo8[i] = static_cast<uint8_t>(lo);
            bits |= static_cast<uint32_t>(lo != hi) << l;
        }
        mask[k] = static_cast<uint8_t>(bits);
        open += static_cast<uint32_t>(__builtin_popcount(bits));
    }
    return open;
}

#if ZEL_HAVE_AVX2_DISPATCH
// The same eight outputs at a time in AVX2 registers (the same sums, each
// product fused with the addition that follows it). A bound B becomes an
// integer in one fused operation: B + 2^23 - 1/2, rounded to nearest, lands
// where single precision holds only integers, on 2^23 + r(B) with r(B) the
// integer part of B, or one less where B is an integer (a tie) or below 1/4
// (-1, just below 2^23). Where r agrees on both bounds, the integer part of
// the quotient (which lies strictly between them, or all is 0) is r, or 0
// for -1: an upper bound one short is the integer just above the quotient.
// The results of four vectors are narrowed to bytes at once (-1 saturates to
// 0; the sums are non-negative, the quotient at most 255).
// kPairs >= 0: an odd window of that many mirrored pairs, known when compiled
// so that the loops unroll and the four vectors stay in registers; -1: any
// window, from T.
template <int kPairs>
ZEL_TARGET_AVX2_FMA ZEL_INLINE uint32_t DecideAvx2Of(const float* col, const Taps& T, size_t b, size_t count,
                                                 float scaleLo, float scaleHi, uint8_t* __restrict lo8,
                                                 uint8_t* __restrict mask) {
    uint32_t open = 0;
    const int32_t npairs = kPairs >= 0 ? kPairs : T.npairs;
    const bool even = kPairs >= 0 ? false : T.even;
    const size_t mid = static_cast<size_t>(T.h) * b;
    const __m256 gZero = _mm256_set1_ps(T.gZero);
    const __m256 sLo = _mm256_set1_ps(scaleLo), sHi = _mm256_set1_ps(scaleHi);
    const __m256 offset = _mm256_set1_ps(8388607.5f);  // 2^23 - 1/2
    const __m256i grid = _mm256_set1_epi32(0x4B000000);  // the bits of 2^23
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);  // undoes the packs' lane interleave
    __m256 g[kMaxGaussianSize / 2];
    for (int32_t j = 0; j < npairs; ++j) g[j] = _mm256_set1_ps(T.g[j]);
    for (size_t i0 = 0; i0 < count; i0 += kDecide) {
        __m256i lo[4];
        uint32_t bits = 0;  // first the outputs whose bounds agree
        for (size_t v = 0; v < 4; ++v) {
            const float* c = col + i0 + 8 * v;
            __m256 acc = _mm256_loadu_ps(c + mid);
            if (even) acc = _mm256_add_ps(acc, _mm256_mul_ps(gZero, _mm256_loadu_ps(c)));
            for (int32_t j = 0; j < npairs; ++j) {
                const size_t o = static_cast<size_t>(j + 1) * b;
                const __m256 pair = _mm256_add_ps(_mm256_loadu_ps(c + mid - o), _mm256_loadu_ps(c + mid + o));
                acc = _mm256_fmadd_ps(g[j], pair, acc);
            }
            const __m256i low = _mm256_castps_si256(_mm256_fmadd_ps(acc, sLo, offset));
            const __m256i high = _mm256_castps_si256(_mm256_fmadd_ps(acc, sHi, offset));
            const __m256i same = _mm256_cmpeq_epi32(low, high);
            lo[v] = _mm256_sub_epi32(low, grid);
            bits |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(same))) << (8 * v);
        }
        bits = ~bits;  // the outputs whose bounds differ
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(lo[0], lo[1]), _mm256_packs_epi32(lo[2], lo[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo8 + i0), _mm256_permutevar8x32_epi32(bytes, order));
        std::memcpy(mask + i0 / 8, &bits, sizeof bits);
        open += static_cast<uint32_t>(__builtin_popcount(bits));
    }
    return open;
}

ZEL_HOT_ALIGNED ZEL_TARGET_AVX2_FMA uint32_t DecideAvx2(const float* col, const Taps& T, size_t b, size_t count,
                                                    float scaleLo, float scaleHi, uint8_t* __restrict lo8,
                                                    uint8_t* __restrict mask) {
    if (!T.even && T.npairs == 1) return DecideAvx2Of<1>(col, T, b, count, scaleLo, scaleHi, lo8, mask);
    if (!T.even && T.npairs == 2) return DecideAvx2Of<2>(col, T, b, count, scaleLo, scaleHi, lo8, mask);
    if (!T.even && T.npairs == 3) return DecideAvx2Of<3>(col, T, b, count, scaleLo, scaleHi, lo8, mask);
    return DecideAvx2Of<-1>(col, T, b, count, scaleLo, scaleHi, lo8, mask);
}
#endif

// Decide or DecideAvx2 (kVector).
template <bool kVector>
ZEL_INLINE uint32_t DecideOn(const float* col, const Taps& T, size_t b, size_t count, const GaussianKernel& K,
                             uint8_t* __restrict lo8, uint8_t* __restrict mask) {
#if ZEL_HAVE_AVX2_DISPATCH
    if constexpr (kVector) return DecideAvx2(col, T, b, count, K.scaleLo, K.scaleHi, lo8, mask);
#endif
    return Decide(col, T, b, count, K.scaleLo, K.scaleHi, lo8, mask);
}

// Stage 1 on the components p0 .. p0 + len - 1: stores the integer part of
// the lower bound of each quotient into dst, marks in the bits of mask (bit l
// of mask[k] for component 8 k + l) the components whose bounds straddle an
// integer, and returns how many are.
template <bool kVector>
ZEL_INLINE uint32_t EstimateChunk(const FilterRows& rows, const GaussianKernel& K, size_t p0, size_t len,
                                  uint8_t* __restrict dst, uint8_t* __restrict mask) {
    const size_t b = static_cast<size_t>(rows.b);
    const size_t reach = static_cast<size_t>(K.n - 1) * b;
    const size_t readEnd = rows.end + reach;
    const Taps T = TapsOf(K);
    uint32_t count = 0;
    for (size_t q = 0; q < len; q += kBlock) {
        const size_t m = len - q < kBlock ? len - q : kBlock;
        const size_t whole = (m + kDecide - 1) & ~(kDecide - 1);
        float col[kColumns];
        ColumnSums<kVector>(rows, T, p0 + q, whole + reach, readEnd, col);
        uint8_t* blockMask = mask + q / 8;
        // Whole groups of kDecide straight into dst, the last part through a
        // local group, which must not be stored past the block.
        const size_t body = m & ~(kDecide - 1);
        if (body != 0) count += DecideOn<kVector>(col, T, b, body, K, dst + q, blockMask);
        if (m > body) {
            alignas(32) uint8_t tail[kDecide];
            uint8_t* tailMask = blockMask + body / 8;
            DecideOn<kVector>(col + body, T, b, kDecide, K, tail, tailMask);
            std::memcpy(dst + q + body, tail, m - body);
            // Outputs past the block's end were decided on zero column sums:
            // not components, their bits cleared.
            uint32_t bits;
            std::memcpy(&bits, tailMask, sizeof bits);
            bits &= (1u << (m - body)) - 1;
            std::memcpy(tailMask, &bits, sizeof bits);
            count += static_cast<uint32_t>(__builtin_popcount(bits));
        }
    }
    return count;
}

// ExactComponent for the components i < len of p0 .. p0 + len - 1 whose
// bits are set in mask, into dst[i]. Windows up to kLiteralFirst take their
// literal sums four at a time, one in each lane (the last lanes repeat the
// first when fewer are left), so that scattered components overlap their
// chains of dependent additions; in stage 2 (checkFlat), fewer than four go
// one by one, which measured faster on photographs.
template <bool kVector>
ZEL_INLINE void ExactComponents(const FilterRows& rows, const GaussianKernel& K, size_t p0, size_t len,
                                const uint8_t* mask, bool checkFlat, uint8_t* __restrict dst) {
    uint16_t at[kChunk + 3];  // the open components, then copies of the first
    size_t count = 0;
    ForEachOpen(mask, len, [&](size_t i) { at[count++] = static_cast<uint16_t>(i); });
    if (K.n > kLiteralFirst || (count < 4 && checkFlat)) {
        for (size_t k = 0; k < count; ++k) dst[at[k]] = ExactComponent<kVector>(rows, K, p0 + at[k], checkFlat);
        return;
    }
    for (size_t l = count; l % 4 != 0; ++l) at[l] = at[0];
    for (size_t k = 0; k < count; k += 4) {
        const size_t p[4] = {p0 + at[k], p0 + at[k + 1], p0 + at[k + 2], p0 + at[k + 3]};
        uint8_t result[4];
        LiteralLanes(rows, K, p, result);
        for (size_t l = 0; l < 4 && k + l < count; ++l) dst[at[k + l]] = result[l];
    }
}

// The results of p0 .. p0 + len - 1 where every window row repeats its
// pixels: the first pixel's results repeat along the run. Its windows hold
// one value per row and channel (its window column), so the last such pixel
// of the band with the same column (the chunks of a row of one colour, above
// all) has the same results.
ZEL_INLINE void RepeatedPixels(const FilterRows& rows, const GaussianKernel& K, size_t p0, size_t len,
                               uint8_t* __restrict dst) {
    RowState* state = static_cast<RowState*>(rows.scratch);
    const size_t b = static_cast<size_t>(rows.b);
    uint8_t column[kMaxGaussianSize * 4];  // by row, then by channel
    for (int32_t r = 0; r < K.n; ++r)
        for (size_t i = 0; i < b; ++i) column[static_cast<size_t>(r) * b + (p0 + i) % b] = rows.slot[r][p0 + i];
    const size_t bytes = static_cast<size_t>(K.n) * b;
    if (state->pixelKnown && std::memcmp(column, state->pixelColumn, bytes) == 0) {
        for (size_t i = 0; i < b; ++i) dst[i] = state->pixelResult[(p0 + i) % b];
    } else {
        for (size_t i = 0; i < b; ++i) {
            dst[i] = ExactComponent<false>(rows, K, p0 + i, true);
            state->pixelResult[(p0 + i) % b] = dst[i];
        }
        std::memcpy(state->pixelColumn, column, bytes);
        state->pixelKnown = true;
    }
    for (size_t done = b; done < len; done *= 2)  // the pattern doubled until it fills the run
        std::memcpy(dst + done, dst, len - done < done ? len - done : done);
}

// The shortcuts of stage 3 that need no estimate, in its order: true when
// they settled the whole chunk (every result in dst). Where every row
// repeats its pixels, the first pixel's components give the whole chunk;
// where the window rows are those of the previous output row moved by
// nothing or by a pixel (horizontal and diagonal ramps, content constant
// down the columns), the previous row's results repeat (open, when given,
// loses the bits of the components so settled).
ZEL_INLINE bool RepeatOrMove(const FilterRows& rows, const GaussianKernel& K, const uint8_t* previous, size_t p0,
                             size_t len, uint8_t* __restrict dst, uint8_t* __restrict open) {
    const size_t b = static_cast<size_t>(rows.b);
    if (len > b && RowsRepeatPixels(rows, p0, len)) {
        RepeatedPixels(rows, K, p0, len, dst);
        return true;
    }
    return previous != nullptr && rows.leaving != nullptr && RepeatPrevious(rows, previous, p0, len, dst, open);
}

// The flat windows among i < len, from their window minimum lo[i] and maximum
// hi[i]: where they are equal, dst[i] becomes the level's literal result and
// bit i of open (bit i % 8 of byte i / 8) is cleared. The rest of dst is left
// alone. Returns how many bits of open are left.
ZEL_INLINE uint32_t SettleFlatTable(const GaussianKernel& K, const uint8_t* __restrict lo,
                                    const uint8_t* __restrict hi, size_t len, uint8_t* __restrict dst,
                                    uint8_t* __restrict open) {
    uint32_t left = 0;
    for (size_t i = 0; i < len; i += 8) {
        uint32_t bits = 0;
        for (size_t l = 0; l < 8 && i + l < len; ++l) {
            const bool same = lo[i + l] == hi[i + l];
            if (same) dst[i + l] = K.flat[lo[i + l]];
            bits |= static_cast<uint32_t>(same) << l;
        }
        open[i / 8] = static_cast<uint8_t>(open[i / 8] & ~bits);
        left += static_cast<uint32_t>(__builtin_popcount(open[i / 8]));
    }
    return left;
}

// The flat windows among the components at bytes p .. p + len - 1, found by
// their window minimum and maximum, settled by SettleFlatTable.
ZEL_INLINE uint32_t FlatWindowsPlain(const FilterRows& rows, const GaussianKernel& K, size_t p, size_t len,
                                     uint8_t* __restrict dst, uint8_t* __restrict open) {
    uint8_t lo[kChunk], hi[kChunk];
    WindowRange(rows, p, len, lo, hi);
    return SettleFlatTable(K, lo, hi, len, dst, open);
}

#if ZEL_HAVE_AVX2_DISPATCH
// The same in AVX2 registers for len >= 32: the minimum and maximum down the
// window rows of all the bytes the windows read, then along each window, the
// select and the bits at once, 32 components at a time; the last 32 end at
// len (recomputing some, to the same results) and clear only their new bits.
// kN > 0: windows of that size, known when compiled so that the loops
// unroll; 0: any size, from rows.
template <int32_t kN>
ZEL_TARGET_AVX2 ZEL_INLINE uint32_t FlatWindowsAvx2Of(const FilterRows& rows, const GaussianKernel& K, size_t p,
                                                      size_t len, uint8_t* __restrict dst,
                                                      uint8_t* __restrict open) {
    constexpr size_t kSpan = kChunk + (kMaxGaussianSize - 1) * 4;
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = kN > 0 ? kN : rows.n;
    const size_t span = len + static_cast<size_t>(n - 1) * b;
    alignas(32) uint8_t colLo[kSpan], colHi[kSpan];
    for (size_t k = 0;; k += 32) {
        if (k + 32 > span) k = span - 32;
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.slot[0] + p + k)), hi = lo;
        for (int32_t r = 1; r < n; ++r) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.slot[r] + p + k));
            lo = _mm256_min_epu8(lo, x);
            hi = _mm256_max_epu8(hi, x);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colLo + k), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colHi + k), hi);
        if (k + 32 == span) break;
    }
    const FlatTables T = FlatTablesOf(K);
    uint32_t left = 0;
    for (size_t i = 0; i < len; i += 32) {
        const size_t at = i + 32 <= len ? i : len - 32;
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colLo + at));
        __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colHi + at));
        for (int32_t s = 1; s < n; ++s) {
            const size_t o = at + static_cast<size_t>(s) * b;
            lo = _mm256_min_epu8(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colLo + o)));
            hi = _mm256_max_epu8(hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colHi + o)));
        }
        const __m256i same = _mm256_cmpeq_epi8(lo, hi);
        __m256i* to = reinterpret_cast<__m256i*>(dst + at);
        _mm256_storeu_si256(to, _mm256_blendv_epi8(_mm256_loadu_si256(to), FlatLevels32(T, lo), same));
        const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(same)) >> (i - at);  // from bit i on
        uint32_t word;
        std::memcpy(&word, open + i / 8, sizeof word);
        word &= ~bits;
        std::memcpy(open + i / 8, &word, sizeof word);
        left += static_cast<uint32_t>(__builtin_popcount(word));
    }
    return left;
}

ZEL_HOT_ALIGNED ZEL_TARGET_AVX2 uint32_t FlatWindowsAvx2(const FilterRows& rows, const GaussianKernel& K, size_t p,
                                                         size_t len, uint8_t* __restrict dst,
                                                         uint8_t* __restrict open) {
    switch (rows.n) {
        case 3: return FlatWindowsAvx2Of<3>(rows, K, p, len, dst, open);
        case 5: return FlatWindowsAvx2Of<5>(rows, K, p, len, dst, open);
        case 7: return FlatWindowsAvx2Of<7>(rows, K, p, len, dst, open);
        default: return FlatWindowsAvx2Of<0>(rows, K, p, len, dst, open);
    }
}
#endif

// Stage 3's flat windows: FlatWindowsPlain, or FlatWindowsAvx2 on the vector
// levels (kVector) where the components are at least 32. open (the bits of
// the components from p on) starts at a whole 32-bit word of the chunk's
// mask, of which whole words may be rewritten.
template <bool kVector>
ZEL_INLINE uint32_t FlatWindows(const FilterRows& rows, const GaussianKernel& K, size_t p, size_t len,
                                uint8_t* __restrict dst, uint8_t* __restrict open) {
#if ZEL_HAVE_AVX2_DISPATCH
    if (kVector && len >= 32) return FlatWindowsAvx2(rows, K, p, len, dst, open);
#endif
    return FlatWindowsPlain(rows, K, p, len, dst, open);
}

// Bit g set where group g (kGroup components; a chunk has at most 32) of the
// chunk's mask has a bit set; len: the chunk's components.
ZEL_INLINE uint32_t OpenGroups(const uint8_t* mask, size_t len) {
    uint32_t groups = 0;
    for (size_t g = 0; g * kGroup < len; ++g) {
        uint32_t bits;
        std::memcpy(&bits, mask + g * (kGroup / 8), sizeof bits);
        groups |= static_cast<uint32_t>(bits != 0) << g;
    }
    return groups;
}

constexpr size_t kRunGap = 8;  // groups: shorter gaps cost less than a second pass over the rows

// Stage 3: many open components (the bits of open), in the order of the
// header comment; true when the repeat shortcuts settled the chunk.
template <bool kVector>
ZEL_INLINE bool ManyUndecided(const FilterRows& rows, const GaussianKernel& K, const uint8_t* previous, size_t p0,
                              size_t len, uint8_t* __restrict dst, uint8_t* __restrict open) {
    // The flat windows of each run of groups with open components at once
    // (runs at most kRunGap groups apart are one; the groups between runs
    // are left alone: they have no open bits). A flat window's result is its
    // level's literal result whether or not the estimate decided it, so every
    // flat window of a run takes it.
    uint32_t left = 0;
    for (uint32_t rest = OpenGroups(open, len); rest != 0;) {
        const size_t first = static_cast<size_t>(__builtin_ctz(rest));
        size_t last = first;  // the run's last group with open components
        for (rest &= rest - 1; rest != 0 && static_cast<size_t>(__builtin_ctz(rest)) <= last + kRunGap;
             rest &= rest - 1)
            last = static_cast<size_t>(__builtin_ctz(rest));
        const size_t g = first * kGroup, end = std::min(len, (last + 1) * kGroup);
        left += FlatWindows<kVector>(rows, K, p0 + g, end - g, dst + g, open + g / 8);
    }
    if (left == 0) return false;
    // Many left: the repeat shortcuts, then the rest group by group, several
    // open components of a group sharing one vector literal sum.
    if (left >= kChunkThreshold && RepeatOrMove(rows, K, previous, p0, len, dst, open)) return true;
    for (size_t g = 0; g < len; g += kGroup) {
        uint32_t bits;  // the group's bits: whole groups of the mask were written by the decision
        std::memcpy(&bits, open + g / 8, sizeof bits);
        if (static_cast<uint32_t>(__builtin_popcount(bits)) < kGroupThreshold) continue;
        LiteralGroup(rows, K, p0 + g, len - g < kGroup ? len - g : kGroup, dst + g);
        std::memset(open + g / 8, 0, sizeof bits);
    }
    ExactComponents<kVector>(rows, K, p0, len, open, false, dst);
    return false;
}

// The repeat shortcuts of stage 3 before the estimate, on the part p0 ..
// p0 + len - 1 of a chunk that stage 0 left: settles what they can and
// lists in runs the runs of components left (p, count; at most kMaxRuns)
// and sets *runCount; true when they settled anything. The components whose
// windows read the replicated border at either end of the row do not move
// with the content: they are left out of the moved ranges, which are tried
// whole and then block by block.
ZEL_INLINE bool RepeatsFirst(const FilterRows& rows, const GaussianKernel& K, const uint8_t* previous, size_t p0,
                             size_t len, uint8_t* __restrict dst, Run* runs, size_t* runCount) {
    *runCount = 0;
    if (len > static_cast<size_t>(rows.b) && RowsRepeatPixels(rows, p0, len)) {
        RepeatedPixels(rows, K, p0, len, dst);
        return true;
    }
    const size_t reach = static_cast<size_t>(rows.half) * static_cast<size_t>(rows.b);
    const size_t rowEnd = static_cast<size_t>(rows.width) * static_cast<size_t>(rows.b);
    const size_t inner0 = std::min(len, p0 < reach ? reach - p0 : 0);
    const size_t inner1 = std::max(inner0, std::min(len, rowEnd > p0 + reach ? rowEnd - reach - p0 : 0));
    bool settled = false;
    size_t runStart = 0, runEnd = inner0;  // the run of unsettled components being gathered
    auto unsettled = [&](size_t a, size_t z) {
        if (a > runEnd) {
            if (runEnd > runStart) runs[(*runCount)++] = Run{p0 + runStart, runEnd - runStart};
            runStart = a;
        }
        runEnd = z;
    };
    if (RepeatMoved(rows, previous, p0, inner0, inner1 - inner0, dst, nullptr) == inner1 - inner0) {
        settled = inner1 > inner0;
    } else {
        for (size_t q = inner0; q < inner1; q += kUniformBlock) {
            const size_t m = std::min(inner1 - q, kUniformBlock);
            if (RepeatMoved(rows, previous, p0, q, m, dst, nullptr) == m)
                settled = true;
            else
                unsettled(q, q + m);
        }
    }
    if (len > inner1) unsettled(inner1, len);
    if (runEnd > runStart) runs[(*runCount)++] = Run{p0 + runStart, runEnd - runStart};
    return settled;
}

// Four-byte pixels (p0 at a pixel's first byte) with a channel that holds
// one value over every byte the windows of p0 .. p0 + len - 1 read (opaque
// alpha, most often): every window of that channel is flat, so its
// components take their level's literal result and leave the bits of mask.
// Returns the number of bits left.
ZEL_INLINE uint32_t ConstantChannels(const FilterRows& rows, const GaussianKernel& K, size_t p0, size_t len,
                                     uint8_t* __restrict dst, uint8_t* __restrict mask, uint32_t count) {
    if (rows.b != 4) return count;
    const size_t span = len + static_cast<size_t>(K.n - 1) * 4;  // whole pixels
    uint32_t first;
    std::memcpy(&first, rows.slot[0] + p0, sizeof first);
    uint32_t differ = 0;  // the bits of any pixel that differ from the first
    for (int32_t r = 0; r < K.n; ++r) {
        const uint8_t* row = rows.slot[r] + p0;
        for (size_t k = 0; k < span; k += 4) {
            uint32_t w;
            std::memcpy(&w, row + k, sizeof w);
            differ |= w ^ first;
        }
    }
    uint8_t keep = 0xFF;  // the mask's bits of the channels kept, in every mask byte
    uint8_t value[4];
    std::memcpy(value, &first, sizeof value);
    for (size_t c = 0; c < 4; ++c) {
        uint8_t channel[4];
        std::memcpy(channel, &differ, sizeof channel);
        if (channel[c] != 0) continue;
        const uint8_t level = K.flat[value[c]];
        for (size_t i = c; i < len; i += 4) dst[i] = level;
        keep = static_cast<uint8_t>(keep & ~(0x11u << c));
    }
    if (keep == 0xFF) return count;
    uint32_t left = 0;
    for (size_t k = 0; k < (len + 7) / 8; ++k) {
        mask[k] = static_cast<uint8_t>(mask[k] & keep);
        left += static_cast<uint32_t>(__builtin_popcount(mask[k]));
    }
    return left;
}

// Stage 3's first step where K.topFlat holds: the undecided components among
// i < len whose stage 1 result dst[i] (from the lower bound) is 254 are
// windows flat at 255 and take its level's literal result; they leave the
// bits of mask. Returns the number of bits left.
ZEL_INLINE uint32_t TopWindowsPlain(const GaussianKernel& K, size_t len, uint8_t* __restrict dst,
                                    uint8_t* __restrict mask) {
    uint32_t left = 0;
    for (size_t i = 0; i < len; i += 8) {
        uint32_t bits = mask[i / 8];
        for (size_t l = 0; l < 8 && i + l < len; ++l)
            if (((bits >> l) & 1) != 0 && dst[i + l] == 254) {
                dst[i + l] = K.flat[255];
                bits &= ~(1u << l);
            }
        mask[i / 8] = static_cast<uint8_t>(bits);
        left += static_cast<uint32_t>(__builtin_popcount(bits));
    }
    return left;
}

#if ZEL_HAVE_AVX2_DISPATCH
// The same 32 components at a time in AVX2 registers, each mask bit spread
// to its component's byte to select it; the last len % 32 as above.
ZEL_TARGET_AVX2 uint32_t TopWindowsAvx2(const GaussianKernel& K, size_t len, uint8_t* __restrict dst,
                                        uint8_t* __restrict mask) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                            3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ULL));
    const __m256i under = _mm256_set1_epi8(static_cast<char>(254));  // the result just under 255
    const __m256i level = _mm256_set1_epi8(static_cast<char>(K.flat[255]));
    uint32_t left = 0;
    size_t i = 0;
    for (; i + 32 <= len; i += 32) {
        uint32_t word;
        std::memcpy(&word, mask + i / 8, sizeof word);
        const __m256i bits = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int32_t>(word)), spread);
        const __m256i open = _mm256_cmpeq_epi8(_mm256_and_si256(bits, bit), bit);
        __m256i* to = reinterpret_cast<__m256i*>(dst + i);
        const __m256i x = _mm256_loadu_si256(to);
        const __m256i top = _mm256_and_si256(open, _mm256_cmpeq_epi8(x, under));
        _mm256_storeu_si256(to, _mm256_blendv_epi8(x, level, top));
        word &= ~static_cast<uint32_t>(_mm256_movemask_epi8(top));
        std::memcpy(mask + i / 8, &word, sizeof word);
        left += static_cast<uint32_t>(__builtin_popcount(word));
    }
    return left + TopWindowsPlain(K, len - i, dst + i, mask + i / 8);
}
#endif

// TopWindowsPlain, or TopWindowsAvx2 on the vector levels (kVector), on a
// chunk with count undecided components, only where the first of them is
// such a window: the undecided of a chunk are most often of one kind, and on
// screenshots they are flat windows of other levels, for which the pass
// would be wasted (stage 3 settles flat windows at 255 too). Out of line:
// inlined, it cost the row kernel 2 % on screenshots.
template <bool kVector>
[[gnu::noinline]] uint32_t TopWindows(const GaussianKernel& K, size_t len, uint8_t* __restrict dst,
                                      uint8_t* __restrict mask, uint32_t count) {
    // The first set bit, word by word: a chunk's mask holds whole words, and
    // any bytes past those the estimate wrote come after it.
    size_t k = 0;
    uint64_t word;
    for (;; k += 8) {
        std::memcpy(&word, mask + k, sizeof word);
        if (word != 0) break;
    }
    if (dst[8 * k + static_cast<size_t>(__builtin_ctzll(word))] != 254) return count;
#if ZEL_HAVE_AVX2_DISPATCH
    if constexpr (kVector) return TopWindowsAvx2(K, len, dst, mask);
#endif
    return TopWindowsPlain(K, len, dst, mask);
}

// Stages 1 to 3 on the components p0 .. p0 + len - 1 of one chunk; true
// when the repeat shortcuts of stage 3 settled them.
template <bool kVector>
ZEL_INLINE bool EstimateAndSettle(const FilterRows& rows, const GaussianKernel& K, const uint8_t* previous,
                                  size_t p0, size_t len, uint8_t* __restrict dst) {
    uint8_t mask[kChunk / 8];
    uint32_t count = EstimateChunk<kVector>(rows, K, p0, len, dst, mask);  // stage 1
    if (count >= kChunkThreshold) count = ConstantChannels(rows, K, p0, len, dst, mask, count);
    if (count >= kChunkThreshold && K.topFlat) count = TopWindows<kVector>(K, len, dst, mask, count);
    if (count == 0) return false;
    if (count < kChunkThreshold) {
        ExactComponents<kVector>(rows, K, p0, len, mask, true, dst);  // stage 2
        return false;
    }
    return ManyUndecided<kVector>(rows, K, previous, p0, len, dst, mask);  // stage 3
}

// Rows of at most kLiteralRow components with windows of at most kLiteralFirst
// (the pieces at the ends of rows read in place, whose windows reach past the
// row) take their literal sums at once, one by one when fewer than four, else
// four at a time in lanes: for so few the stages cost more to set up than the
// sums. (Stage 2's ExactComponents chooses the same way, but through its mask
// and a call for each component: 5 % slower on grey 3 here.)
constexpr size_t kLiteralRow = 8;

ZEL_INLINE void LiteralRow(const FilterRows& rows, const GaussianKernel& K, uint8_t* __restrict out) {
    if (rows.end - rows.begin < 4) {
        for (size_t p = rows.begin; p < rows.end; ++p) out[p] = LiteralComponent(rows, K, p);
        return;
    }
    const size_t last = rows.end - 1;
    for (size_t p = rows.begin; p < rows.end; p += 4) {
        const size_t at[4] = {p, std::min(p + 1, last), std::min(p + 2, last), std::min(p + 3, last)};
        uint8_t result[4];
        LiteralLanes(rows, K, at, result);
        for (size_t l = 0; l < 4 && p + l < rows.end; ++l) out[p + l] = result[l];
    }
}

// One output row, chunk by chunk through the stages of the header comment.
// After a row where the repeat shortcuts of stage 3 settled a chunk (ramps,
// content constant along the rows or down the columns), they are tried on
// every chunk of the next row before the estimate, which they would make
// redundant; the results are the same either way.
template <bool kVector>
ZEL_INLINE void GaussianRow(const FilterRows& rows, uint8_t* __restrict out, const GaussianKernel& K) {
    if (K.n <= kLiteralFirst && rows.end - rows.begin <= kLiteralRow) return LiteralRow(rows, K, out);
    RowState* state = static_cast<RowState*>(rows.scratch);
    const uint8_t* previous = rows.first ? nullptr : state->previousOut;
    const bool repeatsFirst = previous != nullptr && rows.leaving != nullptr && state->repeated;
    if (rows.first) state->pixelKnown = false;
    state->previousOut = out;
    state->repeated = false;
    bool repeated = false;
    for (size_t c0 = rows.begin; c0 < rows.end; c0 += kChunk) {
        const size_t clen = rows.end - c0 < kChunk ? rows.end - c0 : kChunk;
        Run blocks[kMaxRuns];
        const size_t blockCount = FlatBlocks<kVector>(rows, K, c0, clen, out, blocks);  // stage 0
        for (size_t k = 0; k < blockCount; ++k) {
            Run runs[kMaxRuns];
            runs[0] = blocks[k];
            size_t runCount = 1;
            if (repeatsFirst &&
                RepeatsFirst(rows, K, previous, blocks[k].p, blocks[k].count, out + blocks[k].p, runs, &runCount))
                repeated = true;
            for (size_t r = 0; r < runCount; ++r)
                if (EstimateAndSettle<kVector>(rows, K, previous, runs[r].p, runs[r].count, out + runs[r].p))
                    repeated = true;
        }
    }
    state->repeated = repeated;
}

ZEL_INLINE void GaussianRowBase(const FilterRows& rows, uint8_t* out, const GaussianKernel& K) {
    GaussianRow<false>(rows, out, K);
}
ZEL_INLINE void GaussianRowVector(const FilterRows& rows, uint8_t* out, const GaussianKernel& K) {
    GaussianRow<true>(rows, out, K);
}

ZEL_DISPATCH_TYPED_ROW_KERNEL_PAIR(GaussianRowKernel, GaussianKernel, GaussianRowBase, GaussianRowVector)

}  // namespace

uint16_t GaussianBlurAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const uint16_t code = CheckFilterParameters(S, size >= 2 && size <= kMaxGaussianSize);
    if (code != ZEL_OK) return code;
    GaussianKernel K;
    BuildKernel(&K, size);
    // Small windows read the rows in place: with so little work a component,
    // copying each row into the frame's cache took a tenth of the time (more
    // with every core busy), and the pieces at the ends of the rows are a few
    // components each, which take their literal sums. Larger windows keep the
    // cached rows, whose copy costs little beside their work.
    const KernelRows reading = size <= kLiteralFirst ? KernelRows::CarriedByPiece : KernelRows::Carried;
    return RunFilterFrame(S, D, region, size, GaussianRowKernel(), &K, sizeof(RowState), reading);
}

}  // namespace zel
