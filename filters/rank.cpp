// SPDX-License-Identifier: MIT
// zelMaximum, zelMinimum, zelMedianBox and zelMedianCross: order statistics of
// a window, every component on its own, through the filter frame.
//
// Maximum and minimum of windows of 2 and 3 take each output's extreme of its
// window directly, in one pass; up to 8 x 8 the extremes of the columns and
// then of their runs are taken directly, chunk by chunk in the first-level
// cache, with the window rows two output rows share reduced once for both
// (measured faster than the scheme below up to 8 and slower from 9 on, on
// 4096-pixel grey rows). Larger ones: vertically, the van Herk /
// Gil-Werman scheme on the stream of window rows: the rows are cut into blocks
// of n, and when a block is the whole window its suffix extremes are computed
// (n - 1 row passes once per n output rows); each later window is the suffix
// extreme of its part of that block combined with the running extreme of the
// rows that entered since (two row passes). Horizontally, the extreme of n
// pixels is built by doubling spans (1, 2, 4, 8 pixels) and one overlapping pair.
//
// The box median picks its method by window size. 3 x 3 sorts every column of
// three once and combines the three column sorts of a window (the median of
// nine is the median of the largest column minimum, the median of the column
// medians and the smallest column maximum). Up to 8 x 8 selection networks
// (filters/selection_network.h) run on 32 components at a time in registers,
// on the whole window or on its sorted columns, whichever measured faster.
// From 9 x 9 on, the column histograms of filters/median_histogram.h do a
// near-constant amount of work per component whatever the size. The cross
// median runs a selection network for every size: it has at most 29 values.
// All of them store exactly the value a full sort of the window puts at the
// chosen index.
//
// The byte loops are compiled for the x86-64 baseline and for AVX2 and chosen
// at run time (filters/simd.h); every variant gives the same bytes.
#include "rank.h"

#include <cstring>

#include "core/frame.h"
#include "core/heap.h"
#include "filter_frame.h"
#include "median_histogram.h"
#include "selection_network.h"
#include "simd.h"
#include "zel.h"

namespace zel {
namespace {

bool RankSizeValid(int32_t size) { return size >= 2 && size <= 15; }

// Bytes of one cache row: (width + 2 * half) pixels.
ZEL_INLINE size_t CacheRowBytes(const FilterRows& rows) {
    return (static_cast<size_t>(rows.width) + 2 * static_cast<size_t>(rows.half)) * static_cast<size_t>(rows.b);
}

// ---- maximum and minimum -----------------------------------------------------

struct Larger {
    static ZEL_INLINE uint8_t Pick(uint8_t a, uint8_t b) { return a < b ? b : a; }
};
struct Smaller {
    static ZEL_INLINE uint8_t Pick(uint8_t a, uint8_t b) { return a < b ? a : b; }
};

template <typename Op>
ZEL_INLINE void Combine(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict out,
                        size_t length) {
    for (size_t t = 0; t < length; ++t) out[t] = Op::Pick(a[t], b[t]);
}

template <typename Op>
ZEL_INLINE void Accumulate(uint8_t* __restrict acc, const uint8_t* __restrict b, size_t length) {
    for (size_t t = 0; t < length; ++t) acc[t] = Op::Pick(acc[t], b[t]);
}

// Scratch of the extreme filters: a small header, then rows of the cache row's
// length: n suffix rows, the running row, two horizontal rows.
struct ExtremeState {
    int32_t firstRow;
};
const size_t kExtremeHeader = 64;
const int32_t kExtremeRows = 3;  // running + two horizontal, besides the n suffix rows

size_t ExtremeScratch(const WorkBitmap* S, int32_t n) {
    const size_t rows = ScratchPerCacheByte(S, n, static_cast<size_t>(n + kExtremeRows));
    size_t total = 0;
    if (rows == SIZE_MAX || !CheckedSizeAdd(rows, kExtremeHeader, &total)) return SIZE_MAX;
    return total;
}

// Windows of 2 and 3: one pass, every output from its n x n window directly
// (the loads overlap and stay in the first-level cache).
template <typename Op, int N>
ZEL_INLINE void SmallExtremeRow(const FilterRows& rows, uint8_t* __restrict out) {
    const size_t b = static_cast<size_t>(rows.b);
    const uint8_t* __restrict r0 = rows.slot[0];
    const uint8_t* __restrict r1 = rows.slot[1];
    const uint8_t* __restrict r2 = rows.slot[N - 1];
    for (size_t p = rows.begin; p < rows.end; ++p) {
        uint8_t m = Op::Pick(Op::Pick(r0[p], r1[p]), Op::Pick(r0[p + b], r1[p + b]));
        if (N == 3) {
            m = Op::Pick(m, Op::Pick(Op::Pick(r0[p + 2 * b], r1[p + 2 * b]), r2[p + 2 * b]));
            m = Op::Pick(m, Op::Pick(r2[p], r2[p + b]));
        }
        out[p] = m;
    }
}

// Windows of 4 to kLargestDirectExtreme: chunk by chunk, the extreme of each
// column's N rows into a run that stays in the first-level cache, then of N
// neighbouring entries of that run for every output (N loads a vector, no
// passes through memory in between). Output rows are taken in pairs: the
// N - 1 window rows that row y and row y + 1 share (slots 1 .. N - 1 now,
// 0 .. N - 2 next) are reduced once, kept in the piece's scratch, and the
// next call adds its one new row: 2 (N - 1) + 2 rows read for two output
// rows instead of 2 N, and N of the 2 N - 2 column comparisons.
const int32_t kLargestDirectExtreme = 8;

struct PairState {
    int32_t sharedRow;  // the output row whose shared rows the scratch holds, or kNoRow
};
constexpr int32_t kNoRow = INT32_MIN;

size_t DirectExtremeScratch(const WorkBitmap* S, int32_t n) {
    const size_t row = ScratchPerCacheByte(S, n, 1);
    size_t total = 0;
    if (row == SIZE_MAX || !CheckedSizeAdd(row, kExtremeHeader, &total)) return SIZE_MAX;
    return total;
}

// The loops of DirectExtremeRow over positions from .. from + count - 1. A
// trip count that is not a multiple of 32 ends in one more call for the last
// 32 positions, overlapping the ones before with the same values, so that no
// position runs through a byte loop (a row's chunks are 1024 outputs and
// 1024 + (N - 1) b columns).
template <typename Op, int N>
ZEL_INLINE void SharedColumns(const uint8_t* const* slot, size_t p0, uint8_t* __restrict keep, uint8_t* __restrict col,
                              size_t from, size_t count) {
    for (size_t t = from; t < from + count; ++t) {
        uint8_t m = slot[1][p0 + t];
#pragma GCC unroll 16
        for (int r = 2; r < N; ++r) m = Op::Pick(m, slot[r][p0 + t]);
        keep[t] = m;
        col[t] = Op::Pick(m, slot[0][p0 + t]);
    }
}
template <typename Op>
ZEL_INLINE void NextColumns(const uint8_t* __restrict keep, const uint8_t* __restrict last, uint8_t* __restrict col,
                            size_t from, size_t count) {
    for (size_t t = from; t < from + count; ++t) col[t] = Op::Pick(keep[t], last[t]);
}
template <typename Op, int N>
ZEL_INLINE void RowExtremes(const uint8_t* __restrict col, size_t b, uint8_t* __restrict o, size_t from, size_t count) {
    for (size_t t = from; t < from + count; ++t) {
        uint8_t m = col[t];
#pragma GCC unroll 16
        for (int s = 1; s < N; ++s) m = Op::Pick(m, col[t + s * b]);
        o[t] = m;
    }
}
constexpr size_t kWholeRun = 32;
ZEL_INLINE size_t WholeRuns(size_t n) { return n < kWholeRun ? n : n - n % kWholeRun; }

// Output positions p0 .. p0 + count - 1 (count <= kDirectChunk) of
// DirectExtremeRow; keep holds the shared rows' extremes from p0 on.
constexpr size_t kDirectChunk = 1024;
template <typename Op, int N>
ZEL_INLINE void DirectExtremeChunk(const uint8_t* const* slot, bool second, uint8_t* keep, size_t b, uint8_t* o,
                                   size_t p0, size_t count) {
    alignas(32) uint8_t column[kDirectChunk + (N - 1) * 4];
    const size_t span = count + (N - 1) * b;
    const size_t spanRuns = WholeRuns(span);
    if (second) {
        const uint8_t* last = slot[N - 1] + p0;
        NextColumns<Op>(keep, last, column, 0, spanRuns);
        if (spanRuns < span) NextColumns<Op>(keep, last, column, span - kWholeRun, kWholeRun);
    } else {
        SharedColumns<Op, N>(slot, p0, keep, column, 0, spanRuns);
        if (spanRuns < span) SharedColumns<Op, N>(slot, p0, keep, column, span - kWholeRun, kWholeRun);
    }
    const size_t countRuns = WholeRuns(count);
    RowExtremes<Op, N>(column, b, o, 0, countRuns);
    if (countRuns < count) RowExtremes<Op, N>(column, b, o, count - kWholeRun, kWholeRun);
}

template <typename Op, int N>
ZEL_INLINE void DirectExtremeRow(const FilterRows& rows, uint8_t* __restrict out) {
    const size_t b = static_cast<size_t>(rows.b);
    auto* state = static_cast<PairState*>(rows.scratch);
    // The shared rows' extremes for positions rows.begin on.
    uint8_t* shared = static_cast<uint8_t*>(rows.scratch) + kExtremeHeader;
    const bool second = !rows.first && state->sharedRow == rows.y - 1;
    state->sharedRow = second ? kNoRow : rows.y;
    const uint8_t* slot[N];
    for (int r = 0; r < N; ++r) slot[r] = rows.slot[r];
    for (size_t p0 = rows.begin; p0 < rows.end; p0 += kDirectChunk) {
        const size_t count = rows.end - p0 < kDirectChunk ? rows.end - p0 : kDirectChunk;
        DirectExtremeChunk<Op, N>(slot, second, shared + (p0 - rows.begin), b, out + p0, p0, count);
    }
}

template <typename Op>
ZEL_INLINE void ExtremeRow(const FilterRows& rows, uint8_t* out) {
    switch (rows.n) {
        case 2: return SmallExtremeRow<Op, 2>(rows, out);
        case 3: return SmallExtremeRow<Op, 3>(rows, out);
        case 4: return DirectExtremeRow<Op, 4>(rows, out);
        case 5: return DirectExtremeRow<Op, 5>(rows, out);
        case 6: return DirectExtremeRow<Op, 6>(rows, out);
        case 7: return DirectExtremeRow<Op, 7>(rows, out);
        case 8: return DirectExtremeRow<Op, 8>(rows, out);
        default: break;
    }
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = rows.n;
    const size_t row = CacheRowBytes(rows);
    const size_t q0 = rows.begin, q1 = rows.end + static_cast<size_t>(n - 1) * b;
    const size_t length = q1 - q0;
    ExtremeState* state = static_cast<ExtremeState*>(rows.scratch);
    uint8_t* base = static_cast<uint8_t*>(rows.scratch) + kExtremeHeader;
    uint8_t* suffix = base;                        // n rows
    uint8_t* running = base + static_cast<size_t>(n) * row;
    uint8_t* h1 = running + row;
    uint8_t* h2 = h1 + row;

    // Vertical extreme of the window's n rows for the byte positions q0 .. q1 - 1,
    // at `column` (indexed from q0).
    const uint8_t* column;
    {
        if (rows.first) state->firstRow = rows.y;
        const int32_t i = (rows.y - state->firstRow) % n;
        if (i == 0) {
            // The window is one whole block: its suffix extremes, from the last row up.
            std::memcpy(suffix + static_cast<size_t>(n - 1) * row, rows.slot[n - 1] + q0, length);
            for (int32_t r = n - 2; r >= 0; --r)
                Combine<Op>(rows.slot[r] + q0, suffix + static_cast<size_t>(r + 1) * row, suffix + static_cast<size_t>(r) * row,
                            length);
            column = suffix;
        } else {
            // Rows i .. n - 1 of the block, and the i rows that entered since.
            if (i == 1)
                std::memcpy(running, rows.slot[n - 1] + q0, length);
            else
                Accumulate<Op>(running, rows.slot[n - 1] + q0, length);
            Combine<Op>(suffix + static_cast<size_t>(i) * row, running, h1, length);
            column = h1;
        }
    }

    // Horizontal: after the step with span w, entry t covers pixels t .. t + w - 1
    // (in steps of b bytes).
    size_t w = 1, valid = length;
    const uint8_t* cur = column;
    uint8_t* next = column == h1 ? h2 : h1;
    const size_t count = rows.end - rows.begin;
    const bool powerOfTwo = (n & (n - 1)) == 0;
    while (2 * w <= static_cast<size_t>(n)) {
        const size_t shift = w * b;
        valid -= shift;
        if (powerOfTwo && 4 * w > static_cast<size_t>(n)) {
            // The last doubling covers all n pixels: straight into the row.
            Combine<Op>(cur, cur + shift, out + rows.begin, count);
            return;
        }
        Combine<Op>(cur, cur + shift, next, valid);
        uint8_t* written = next;
        next = (written == h1) ? h2 : h1;
        cur = written;
        w *= 2;
    }
    // n = w + (n - w): two spans of w that overlap cover the n pixels.
    const size_t shift = static_cast<size_t>(n - static_cast<int32_t>(w)) * b;
    Combine<Op>(cur, cur + shift, out + rows.begin, count);
}

ZEL_INLINE void MaximumBody(const FilterRows& rows, uint8_t* out) { ExtremeRow<Larger>(rows, out); }
ZEL_INLINE void MinimumBody(const FilterRows& rows, uint8_t* out) { ExtremeRow<Smaller>(rows, out); }
ZEL_DISPATCH_ROW_KERNEL(MaximumKernel, MaximumBody)
ZEL_DISPATCH_ROW_KERNEL(MinimumKernel, MinimumBody)

// ---- medians -----------------------------------------------------------------

// The windows a selection network takes: the cross of the middle column
// (without its middle element) and the middle row; the whole box as n x n
// lanes; the whole box from its sorted columns.
enum class Window { Cross, Box, SortedColumns };

template <int Size, Window W>
ZEL_INLINE void NetworkMedianRow(const FilterRows& rows, uint8_t* out) {
    const size_t b = static_cast<size_t>(rows.b);
    const size_t length = rows.end - rows.begin;
    if constexpr (W == Window::Cross) {
        constexpr int h = Size / 2;
        const uint8_t* input[2 * Size - 1];
        int e = 0;
        for (int r = 0; r < Size; ++r)
            if (r != h) input[e++] = rows.slot[r] + rows.begin + h * b;
        for (int s = 0; s < Size; ++s) input[e++] = rows.slot[h] + rows.begin + s * b;
        SelectBytes<2 * Size - 1, Size - 1>(input, out + rows.begin, length);
    } else if constexpr (W == Window::Box) {
        const uint8_t* input[Size * Size];
        for (int r = 0; r < Size; ++r)
            for (int s = 0; s < Size; ++s) input[r * Size + s] = rows.slot[r] + rows.begin + s * b;
        SelectBytes<Size * Size, Size * Size / 2>(input, out + rows.begin, length);
    } else {
        const uint8_t* input[Size];
        for (int r = 0; r < Size; ++r) input[r] = rows.slot[r] + rows.begin;
        BoxMedianBytes<Size>(input, b, out + rows.begin, length);
    }
}

template <int Size, Window W>
void NetworkMedianBase(const FilterRows& rows, uint8_t* out, const void*) {
    NetworkMedianRow<Size, W>(rows, out);
}
#if ZEL_HAVE_AVX2_DISPATCH
template <int Size, Window W>
ZEL_TARGET_AVX2 void NetworkMedianAvx2(const FilterRows& rows, uint8_t* out, const void*) {
    NetworkMedianRow<Size, W>(rows, out);
}
#endif
#if ZEL_HAVE_AVX512_DISPATCH
template <int Size, Window W>
ZEL_TARGET_AVX512 void NetworkMedianAvx512(const FilterRows& rows, uint8_t* out, const void*) {
    NetworkMedianRow<Size, W>(rows, out);
}
#endif
template <int Size, Window W>
FilterRowKernel NetworkMedianKernel() {
#if ZEL_HAVE_AVX512_DISPATCH
    return PickSimd<FilterRowKernel>(NetworkMedianBase<Size, W>, NetworkMedianAvx2<Size, W>,
                                     NetworkMedianAvx512<Size, W>);
#elif ZEL_HAVE_AVX2_DISPATCH
    return PickSimd<FilterRowKernel>(NetworkMedianBase<Size, W>, NetworkMedianAvx2<Size, W>, nullptr);
#else
    return NetworkMedianBase<Size, W>;
#endif
}

// The box median's network for each size up to kLargestNetworkBox (3 has its
// own kernel), the faster of the two forms as measured on random 4096-wide
// rows (nanoseconds per component with AVX2: 4: 0.7 sorted columns / 0.8 whole
// box; 5: 2.5 / 1.4; 6, 7, 8: about 4, 7 and 10 from sorted columns, against
// about 20 for the histograms, which stay near that whatever the size and win
// from 9 on).
const int32_t kLargestNetworkBox = 8;

FilterRowKernel BoxNetworkKernel(int32_t size) {
    switch (size) {
        case 2: return NetworkMedianKernel<2, Window::Box>();
        case 4: return NetworkMedianKernel<4, Window::SortedColumns>();
        case 5: return NetworkMedianKernel<5, Window::Box>();
        case 6: return NetworkMedianKernel<6, Window::SortedColumns>();
        case 7: return NetworkMedianKernel<7, Window::SortedColumns>();
        case 8: return NetworkMedianKernel<8, Window::SortedColumns>();
        default: return nullptr;
    }
}

FilterRowKernel CrossNetworkKernel(int32_t size) {
    switch (size) {
        case 2: return NetworkMedianKernel<2, Window::Cross>();
        case 3: return NetworkMedianKernel<3, Window::Cross>();
        case 4: return NetworkMedianKernel<4, Window::Cross>();
        case 5: return NetworkMedianKernel<5, Window::Cross>();
        case 6: return NetworkMedianKernel<6, Window::Cross>();
        case 7: return NetworkMedianKernel<7, Window::Cross>();
        case 8: return NetworkMedianKernel<8, Window::Cross>();
        case 9: return NetworkMedianKernel<9, Window::Cross>();
        case 10: return NetworkMedianKernel<10, Window::Cross>();
        case 11: return NetworkMedianKernel<11, Window::Cross>();
        case 12: return NetworkMedianKernel<12, Window::Cross>();
        case 13: return NetworkMedianKernel<13, Window::Cross>();
        case 14: return NetworkMedianKernel<14, Window::Cross>();
        case 15: return NetworkMedianKernel<15, Window::Cross>();
        default: return nullptr;
    }
}

ZEL_INLINE uint8_t Lo(uint8_t a, uint8_t b) { return a < b ? a : b; }
ZEL_INLINE uint8_t Hi(uint8_t a, uint8_t b) { return a < b ? b : a; }
ZEL_INLINE uint8_t Middle(uint8_t a, uint8_t b, uint8_t c) { return Hi(Lo(a, b), Lo(Hi(a, b), c)); }

// 3 x 3 box median from the sorted columns of three.
const size_t kMedian3x3Chunk = 1024;
const size_t kMedian3x3Scratch = 3 * (kMedian3x3Chunk + 8);

ZEL_INLINE void Median3x3Row(const FilterRows& rows, uint8_t* out) {
    const size_t b = static_cast<size_t>(rows.b);
    uint8_t* __restrict lo = static_cast<uint8_t*>(rows.scratch);
    uint8_t* __restrict mid = lo + kMedian3x3Chunk + 8;
    uint8_t* __restrict hi = mid + kMedian3x3Chunk + 8;
    for (size_t p = rows.begin; p < rows.end; p += kMedian3x3Chunk) {
        const size_t count = rows.end - p < kMedian3x3Chunk ? rows.end - p : kMedian3x3Chunk;
        const size_t columns = count + 2 * b;
        const uint8_t* __restrict r0 = rows.slot[0] + p;
        const uint8_t* __restrict r1 = rows.slot[1] + p;
        const uint8_t* __restrict r2 = rows.slot[2] + p;
        for (size_t t = 0; t < columns; ++t) {
            const uint8_t a = Lo(r0[t], r1[t]), c = Hi(r0[t], r1[t]);
            lo[t] = Lo(a, r2[t]);
            const uint8_t top = Hi(a, r2[t]);
            mid[t] = Lo(c, top);
            hi[t] = Hi(c, top);
        }
        uint8_t* __restrict o = out + p;
        for (size_t t = 0; t < count; ++t) {
            const uint8_t largestLow = Hi(Hi(lo[t], lo[t + b]), lo[t + 2 * b]);
            const uint8_t smallestHigh = Lo(Lo(hi[t], hi[t + b]), hi[t + 2 * b]);
            const uint8_t middle = Middle(mid[t], mid[t + b], mid[t + 2 * b]);
            o[t] = Middle(largestLow, middle, smallestHigh);
        }
    }
}
ZEL_DISPATCH_ROW_KERNEL(Median3x3Kernel, Median3x3Row)

struct HistogramContext {
    int32_t k;
};
ZEL_INLINE void HistogramMedianBody(const FilterRows& rows, uint8_t* out, const HistogramContext& h) {
    HistogramMedianRow(rows, out, h.k);
}
ZEL_DISPATCH_TYPED_ROW_KERNEL(HistogramMedianKernel, HistogramContext, HistogramMedianBody)


}  // namespace

// Windows of 2 and 3 need neither scratch nor state; larger ones carry from
// row to row the extremes of the rows two outputs share (up to
// kLargestDirectExtreme) or the blocks of suffix extremes, each column piece
// its own (indexed from the piece's first byte).
uint16_t ExtremeFrame(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size, FilterRowKernel kernel) {
    if (size <= 3) return RunFilterFrame(S, D, region, size, kernel, nullptr, 0, KernelRows::PerCall);
    if (size <= kLargestDirectExtreme)
        return RunFilterFrame(S, D, region, size, kernel, nullptr, DirectExtremeScratch(S, size),
                              KernelRows::CarriedByPiece);
    return RunFilterFrame(S, D, region, size, kernel, nullptr, ExtremeScratch(S, size), KernelRows::CarriedByPiece);
}

uint16_t MaximumAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const uint16_t code = CheckFilterParameters(S, RankSizeValid(size));
    return code != ZEL_OK ? code : ExtremeFrame(S, D, region, size, MaximumKernel());
}

uint16_t MinimumAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const uint16_t code = CheckFilterParameters(S, RankSizeValid(size));
    return code != ZEL_OK ? code : ExtremeFrame(S, D, region, size, MinimumKernel());
}

// The networks and the 3 x 3 median look at each call's window alone; the
// histograms carry their column counts from row to row.
uint16_t MedianBoxAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const uint16_t code = CheckFilterParameters(S, RankSizeValid(size));
    if (code != ZEL_OK) return code;
    if (size == 3)
        return RunFilterFrame(S, D, region, size, Median3x3Kernel(), nullptr, kMedian3x3Scratch, KernelRows::PerCall);
    if (size <= kLargestNetworkBox)
        return RunFilterFrame(S, D, region, size, BoxNetworkKernel(size), nullptr, 0, KernelRows::PerCall);
    const HistogramContext h{size * size / 2};
    return RunFilterFrame(S, D, region, size, HistogramMedianKernel(), &h, HistogramMedianScratch(S, size));
}

uint16_t MedianCrossAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const uint16_t code = CheckFilterParameters(S, RankSizeValid(size));
    if (code != ZEL_OK) return code;
    return RunFilterFrame(S, D, region, size, CrossNetworkKernel(size), nullptr, 0, KernelRows::PerCall);
}

}  // namespace zel

extern "C" ZEL_API uint16_t zelMaximum(BitmapRecord* src, BitmapRecord** dst, int32_t size) {
    return zel::RunOperationFrame(src, dst, [size](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::MaximumAlgorithm(S, D, region, size);
    });
}

extern "C" ZEL_API uint16_t zelMinimum(BitmapRecord* src, BitmapRecord** dst, int32_t size) {
    return zel::RunOperationFrame(src, dst, [size](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::MinimumAlgorithm(S, D, region, size);
    });
}

extern "C" ZEL_API uint16_t zelMedianBox(BitmapRecord* src, BitmapRecord** dst, int32_t size) {
    return zel::RunOperationFrame(src, dst, [size](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::MedianBoxAlgorithm(S, D, region, size);
    });
}

extern "C" ZEL_API uint16_t zelMedianCross(BitmapRecord* src, BitmapRecord** dst, int32_t size) {
    return zel::RunOperationFrame(src, dst, [size](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::MedianCrossAlgorithm(S, D, region, size);
    });
}
