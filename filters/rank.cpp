// zelMaximum, zelMinimum, zelMedianBox and zelMedianCross: order statistics of
// a window, every component on its own, through the filter frame.
//
// Maximum and minimum are separable: the vertical extreme of the n window rows
// is taken for every byte of the cache row, then the horizontal extreme of n
// pixels by doubling spans (1, 2, 4, 8 pixels) and one overlapping pair.
//
// The box median picks its method by window size. 3 x 3 sorts every column of
// three once and combines the three column sorts of a window (the median of
// nine is the median of the largest column minimum, the median of the column
// medians and the smallest column maximum). Up to 5 x 5 a selection network
// (filters/selection_network.h) runs on whole chunks of a row. Above that the
// column histograms of filters/median_histogram.h do a constant amount of work
// per component whatever the size. The cross median runs a selection network
// for every size: it has at most 29 values. All of them store exactly the
// value a full sort of the window puts at the chosen index.
#include "rank.h"

#include <cstring>

#include "filter_frame.h"
#include "median_histogram.h"
#include "selection_network.h"
#include "zel.h"
#include "core/frame.h"

namespace zel {
namespace {

bool RankSizeValid(int32_t size) { return size >= 2 && size <= 15; }

// Bytes of one cache row: (width + 2 * half) pixels.
size_t ScratchRowBytes(const FilterRows& rows) {
    return (static_cast<size_t>(rows.width) + 2 * static_cast<size_t>(rows.half)) * static_cast<size_t>(rows.b);
}

// ---- maximum and minimum -----------------------------------------------------

struct Larger {
    static uint8_t Pick(uint8_t a, uint8_t b) { return a < b ? b : a; }
};
struct Smaller {
    static uint8_t Pick(uint8_t a, uint8_t b) { return a < b ? a : b; }
};

template <typename Op>
void Combine(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict out, size_t length) {
    for (size_t t = 0; t < length; ++t) out[t] = Op::Pick(a[t], b[t]);
}

template <typename Op>
void ExtremeRow(const FilterRows& rows, uint8_t* out) {
    const size_t b = static_cast<size_t>(rows.b);
    const int32_t n = rows.n;
    const size_t q0 = rows.begin, q1 = rows.end + static_cast<size_t>(n - 1) * b;
    const size_t length = q1 - q0;
    uint8_t* column = static_cast<uint8_t*>(rows.scratch);
    uint8_t* other = column + ScratchRowBytes(rows);
    // Vertical: chunks small enough to stay in the first-level cache.
    const size_t kChunk = 4096;
    for (size_t c = 0; c < length; c += kChunk) {
        const size_t len = length - c < kChunk ? length - c : kChunk;
        uint8_t* __restrict acc = column + c;
        Combine<Op>(rows.slot[0] + q0 + c, rows.slot[1] + q0 + c, acc, len);
        for (int32_t r = 2; r < n; ++r) {
            const uint8_t* __restrict row = rows.slot[r] + q0 + c;
            for (size_t t = 0; t < len; ++t) acc[t] = Op::Pick(acc[t], row[t]);
        }
    }
    // Horizontal: after the step with span w, entry t covers pixels t .. t + w - 1
    // (in steps of b bytes).
    size_t w = 1, valid = length;
    uint8_t* cur = column;
    while (2 * w <= static_cast<size_t>(n)) {
        const size_t shift = w * b;
        valid -= shift;
        Combine<Op>(cur, cur + shift, other, valid);
        uint8_t* t = cur;
        cur = other;
        other = t;
        w *= 2;
    }
    // n = w + (n - w): two spans of w that overlap cover the n pixels.
    const size_t count = rows.end - rows.begin;
    const size_t shift = static_cast<size_t>(n - static_cast<int32_t>(w)) * b;
    if (shift == 0)
        std::memcpy(out + rows.begin, cur, count);
    else
        Combine<Op>(cur, cur + shift, out + rows.begin, count);
}

template <typename Op>
uint16_t ExtremeAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    const bool valid = RankSizeValid(size);
    auto kernel = [](const FilterRows& rows, uint8_t* out) { ExtremeRow<Op>(rows, out); };
    return RunFilterFrame(S, D, region, size, valid, kernel, valid ? ScratchPerCacheByte(S, size, 2) : 0);
}

// ---- medians -----------------------------------------------------------------

// A selection network over the lanes of a window; lane e reads byte p + column
// offset of window row `row[e]`.
struct NetworkMedian {
    SelectionNetwork network;
    int row[SelectionNetwork::kMaxLanes];
    int column[SelectionNetwork::kMaxLanes];

    NetworkMedian(int lanes, int k) : network(lanes, k) {}

    void operator()(const FilterRows& rows, uint8_t* out) const {
        uint8_t* scratch = static_cast<uint8_t*>(rows.scratch);
        const uint8_t* input[SelectionNetwork::kMaxLanes];
        for (size_t p = rows.begin; p < rows.end; p += SelectionNetwork::kChunk) {
            const size_t length = rows.end - p < static_cast<size_t>(SelectionNetwork::kChunk)
                                      ? rows.end - p
                                      : static_cast<size_t>(SelectionNetwork::kChunk);
            for (int e = 0; e < network.Lanes(); ++e)
                input[e] = rows.slot[row[e]] + p + static_cast<size_t>(column[e]) * rows.b;
            network.Select(input, out + p, length, scratch);
        }
    }
};

inline uint8_t Lo(uint8_t a, uint8_t b) { return a < b ? a : b; }
inline uint8_t Hi(uint8_t a, uint8_t b) { return a < b ? b : a; }
inline uint8_t Middle(uint8_t a, uint8_t b, uint8_t c) { return Hi(Lo(a, b), Lo(Hi(a, b), c)); }

// 3 x 3 box median from the sorted columns of three.
void Median3x3Row(const FilterRows& rows, uint8_t* out) {
    const size_t b = static_cast<size_t>(rows.b);
    enum { kChunk = 1024 };
    uint8_t* __restrict lo = static_cast<uint8_t*>(rows.scratch);
    uint8_t* __restrict mid = lo + kChunk + 8;
    uint8_t* __restrict hi = mid + kChunk + 8;
    for (size_t p = rows.begin; p < rows.end; p += kChunk) {
        const size_t count = rows.end - p < static_cast<size_t>(kChunk) ? rows.end - p : static_cast<size_t>(kChunk);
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
const size_t kMedian3x3Scratch = 3 * (1024 + 8);

// Largest box window run by a selection network; above it the histograms are
// faster (measured with bench/rank.cpp).
const int32_t kLargestNetworkBox = 5;

}  // namespace

uint16_t MaximumAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    return ExtremeAlgorithm<Larger>(S, D, region, size);
}

uint16_t MinimumAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    return ExtremeAlgorithm<Smaller>(S, D, region, size);
}

uint16_t MedianBoxAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    if (!RankSizeValid(size)) {
        auto none = [](const FilterRows&, uint8_t*) {};
        return RunFilterFrame(S, D, region, 1, false, none);
    }
    const int32_t k = size * size / 2;
    if (size == 3) {
        auto kernel = [](const FilterRows& rows, uint8_t* out) { Median3x3Row(rows, out); };
        return RunFilterFrame(S, D, region, size, true, kernel, kMedian3x3Scratch);
    }
    if (size <= kLargestNetworkBox) {
        NetworkMedian kernel(size * size, k);
        for (int e = 0; e < size * size; ++e) {
            kernel.row[e] = e / size;
            kernel.column[e] = e % size;
        }
        return RunFilterFrame(S, D, region, size, true, kernel, SelectionNetwork::ScratchBytes());
    }
    auto kernel = [k](const FilterRows& rows, uint8_t* out) { HistogramMedianRow(rows, out, k); };
    return RunFilterFrame(S, D, region, size, true, kernel, HistogramMedianScratch(S, size));
}

uint16_t MedianCrossAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size) {
    if (!RankSizeValid(size)) {
        auto none = [](const FilterRows&, uint8_t*) {};
        return RunFilterFrame(S, D, region, 1, false, none);
    }
    const int32_t h = size / 2;
    NetworkMedian kernel(2 * size - 1, size - 1);
    int e = 0;
    for (int32_t r = 0; r < size; ++r)
        if (r != h) {
            kernel.row[e] = r;
            kernel.column[e++] = h;
        }
    for (int32_t s = 0; s < size; ++s) {
        kernel.row[e] = h;
        kernel.column[e++] = s;
    }
    return RunFilterFrame(S, D, region, size, true, kernel, SelectionNetwork::ScratchBytes());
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
