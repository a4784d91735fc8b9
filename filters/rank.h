// SPDX-License-Identifier: MIT
// Rank and noise filters on WorkBitmaps. Each runs the filter frame
// (filters/filter_frame.h): source S, destination D or null for in place,
// region or null for the whole bitmap, and its window size.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// Largest / smallest value of the size x size window (size 2 .. 15, else 16).
uint16_t MaximumAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size);
uint16_t MinimumAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size);
// Value at index size * size / 2 of the sorted window (size 2 .. 15, else 16).
uint16_t MedianBoxAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size);
// Value at index size - 1 of the sorted cross: the window's middle column
// without its middle element, then its whole middle row (size 2 .. 15, else 16).
uint16_t MedianCrossAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size);
// (7 P + 3 (N1 + S1 + W1 + E1) - (N2 + S2 + W2 + E2)) / 15, clamped to 0 .. 255.
uint16_t ReduceNoiseAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region);

}  // namespace zel
