// SPDX-License-Identifier: MIT
// The histogram median of the box filter for larger windows: one 256-bin
// histogram per byte position of the cache row (the "column histograms"),
// updated by one row in and one row out per output row, and a window
// histogram per component that slides along the row by adding the entering
// column's histogram and subtracting the leaving one's. Each histogram has a
// coarse level of 16 bins (value / 16) and a fine level of 256 bins; the
// fine window bins of a coarse bin are brought up to date only when the order
// statistic falls into that bin. All counts fit in a byte (a column holds at
// most 15 values, a window at most 225).
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter_frame.h"

namespace zel {

// Scratch bytes of the kernel for source S and window size n (SIZE_MAX on
// overflow).
size_t HistogramMedianScratch(const WorkBitmap* S, int32_t n);

// The row kernel: out[p] = the k-th smallest value (from 0) of the n x n window
// of every component p of the row. rows.scratch holds
// HistogramMedianScratch(S, n) bytes; the column histograms carry from one
// output row to the next.
void HistogramMedianRow(const FilterRows& rows, uint8_t* out, int32_t k);

}  // namespace zel
