// SPDX-License-Identifier: MIT
#include "median_histogram.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zel {
namespace {

// Finds the k-th smallest value of each n x n window, one output row per call, with counts kept in
// rows.scratch between calls. HistogramMedianRow first updates the column counts, from all n rows
// when rows.first is set and otherwise by swapping one row, then walks each component's windows
// along the row. Find runs twice per output: on the coarse window counts to choose a segment of 16
// values, then on that segment's fine counts to choose the value. Rows must therefore arrive in
// order on the same scratch.
enum { kFine = 256, kCoarse = 16 };

size_t CacheRowBytes(const FilterRows& rows) {
    return (static_cast<size_t>(rows.width) + 2 * static_cast<size_t>(rows.half)) * static_cast<size_t>(rows.b);
}

#if defined(__SSE2__)
using Bins = __m128i;
inline Bins Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, Bins v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline Bins Add(Bins a, Bins b) { return _mm_add_epi8(a, b); }
inline Bins Sub(Bins a, Bins b) { return _mm_sub_epi8(a, b); }
inline Bins Zero() { return _mm_setzero_si128(); }

// The first of 16 bins at which the running count exceeds `rank`, and the count
// of the bins before it. The bins' total must exceed rank.
inline int Find(Bins bins, int rank, int* before) {
    // Four shift-and-add steps build running sums, each byte covering 2, then 4, 8 and 16 bins.
    // Bins 0, 3, 4 with rank 4 give sums 0, 3, 7; the first to reach 5 is index 2, with 3 counted
    // before it.
    Bins prefix = _mm_add_epi8(bins, _mm_slli_si128(bins, 1));
    prefix = _mm_add_epi8(prefix, _mm_slli_si128(prefix, 2));
    prefix = _mm_add_epi8(prefix, _mm_slli_si128(prefix, 4));
    prefix = _mm_add_epi8(prefix, _mm_slli_si128(prefix, 8));
    const Bins threshold = _mm_set1_epi8(static_cast<char>(rank + 1));
    // prefix >= rank + 1, unsigned
    const Bins reached = _mm_cmpeq_epi8(_mm_max_epu8(prefix, threshold), prefix);
    // The last running sum is the total, so a total above rank guarantees a set bit; __builtin_ctz
    // is undefined for 0.
    const int index = __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(reached)));
    alignas(16) uint8_t counts[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(counts), prefix);
    *before = index == 0 ? 0 : counts[index - 1];
    return index;
}
#else
struct Bins {
    uint8_t v[16];
};
inline Bins Load(const uint8_t* p) {
    Bins b;
    std::memcpy(b.v, p, 16);
    return b;
}
inline void Store(uint8_t* p, Bins b) { std::memcpy(p, b.v, 16); }
inline Bins Add(Bins a, Bins b) {
    for (int i = 0; i < 16; ++i) a.v[i] = static_cast<uint8_t>(a.v[i] + b.v[i]);
    return a;
}
inline Bins Sub(Bins a, Bins b) {
    for (int i = 0; i < 16; ++i) a.v[i] = static_cast<uint8_t>(a.v[i] - b.v[i]);
    return a;
}
inline Bins Zero() { return Bins{}; }
inline int Find(Bins bins, int rank, int* before) {
    int count = 0;
    for (int i = 0; i < 16; ++i) {
        if (count + bins.v[i] > rank) {
            *before = count;
            return i;
        }
        count += bins.v[i];
    }
    *before = count;
    return 15;
}
#endif

}  // namespace

size_t HistogramMedianScratch(const WorkBitmap* S, int32_t n) {
    // One byte per counter, so 272 for each cache byte, matching how HistogramMedianRow divides
    // the scratch.
    return ScratchPerCacheByte(S, n, kFine + kCoarse);
}

void HistogramMedianRow(const FilterRows& rows, uint8_t* out, int32_t k) {
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = rows.n;
    uint8_t* fine = static_cast<uint8_t*>(rows.scratch);
    uint8_t* coarse = fine + CacheRowBytes(rows) * kFine;
    // Byte positions of the cache row that some window of this row reads.
    const size_t q0 = rows.begin, q1 = rows.end + static_cast<size_t>(n - 1) * b;

    if (rows.first) {
        std::memset(fine + q0 * kFine, 0, (q1 - q0) * kFine);
        std::memset(coarse + q0 * kCoarse, 0, (q1 - q0) * kCoarse);
        for (int32_t r = 0; r < n; ++r) {
            const uint8_t* row = rows.slot[r];
            for (size_t q = q0; q < q1; ++q) {
                const unsigned v = row[q];
                ++fine[q * kFine + v];
                ++coarse[q * kCoarse + (v >> 4)];
            }
        }
    } else {
        const uint8_t* in = rows.slot[n - 1];
        const uint8_t* gone = rows.leaving;
        for (size_t q = q0; q < q1; ++q) {
            const unsigned u = gone[q], v = in[q];
            --fine[q * kFine + u];
            ++fine[q * kFine + v];
            --coarse[q * kCoarse + (u >> 4)];
            ++coarse[q * kCoarse + (v >> 4)];
        }
    }

    const size_t span = static_cast<size_t>(n - 1) * b;  // from a window's first column to its last
    for (size_t c = 0; c < b; ++c) {
        const size_t start = rows.begin + c;
        // A range shorter than one pixel can lack this component, and its last column would then
        // lie at or past q1, outside the counts kept.
        if (start >= rows.end) continue;
        alignas(16) uint8_t window[kFine];
        // stamp[j]: the output index at which fine segment j of `window` was
        // last brought up to date; -1 when never.
        long stamp[kCoarse];
        for (int j = 0; j < kCoarse; ++j) stamp[j] = -1;

        Bins windowCoarse = Zero();
        for (int32_t s = 0; s < n; ++s) windowCoarse = Add(windowCoarse, Load(coarse + (start + s * b) * kCoarse));

        long i = 0;
        for (size_t p = start; p < rows.end; p += b, ++i) {
            if (i != 0)
                windowCoarse = Sub(Add(windowCoarse, Load(coarse + (p + span) * kCoarse)),
                                   Load(coarse + (p - b) * kCoarse));
            int below = 0;
            const int segment = Find(windowCoarse, k, &below);
            uint8_t* bins = window + segment * kCoarse;
            const size_t offset = static_cast<size_t>(segment) * kCoarse;
            // A segment not yet filled counts as n + 1 behind, which forces the fresh sum, so
            // uninitialised window bytes are not read. Sliding costs two loads per missed column
            // against n for a fresh sum: with n = 9, 4 missed columns slide (8 loads) and 5 are
            // summed afresh (10 would exceed 9).
            const long behind = stamp[segment] < 0 ? n + 1 : i - stamp[segment];
            Bins seg;
            if (2 * behind > n) {
                // Sum the n column segments afresh.
                seg = Zero();
                for (int32_t s = 0; s < n; ++s) seg = Add(seg, Load(fine + (p + s * b) * kFine + offset));
            } else {
                // Slide the segment over the columns it missed.
                seg = Load(bins);
                for (long m = stamp[segment] + 1; m <= i; ++m) {
                    const size_t pm = start + static_cast<size_t>(m) * b;
                    seg = Sub(Add(seg, Load(fine + (pm + span) * kFine + offset)), Load(fine + (pm - b) * kFine + offset));
                }
            }
            Store(bins, seg);
            stamp[segment] = i;
            int belowFine = 0;
            // The segment's total is its coarse count, which exceeds k - below, so Find's
            // precondition holds again. With k = 40, 30 values below segment 5 and 15 in it, rank
            // 10 is sought there; bin 3 would give 5 * 16 + 3 = 83.
            const int value = Find(seg, k - below, &belowFine);
            out[p] = static_cast<uint8_t>(segment * kCoarse + value);
        }
    }
}

}  // namespace zel
