// SPDX-License-Identifier: MIT
// Smoothing and sharpening filters on WorkBitmaps. Each runs the filter frame
// (filters/filter_frame.h): source S, destination D or null for in place,
// region or null for the whole bitmap, and its parameter.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// Mean of the size x size window (size 2 .. 15, else 16).
uint16_t AverageAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size);
// 3 x 3 weightings whose centre weight falls as the percentage rises
// (0 .. 100, else 16).
uint16_t SoftenAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t percent);
uint16_t BlurAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t percent);
// Pushes each component away from the mean of its eight neighbours
// (0 .. 100, else 16).
uint16_t SharpenAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t percent);
// Gaussian-weighted mean of the size x size window (size 2 .. 25, else 16),
// bytes identical to the double-precision sum in fixed order. The drop shadow
// runs it on its mask: GaussianBlurAlgorithm(&mask, nullptr, nullptr, 7).
uint16_t GaussianBlurAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t size);

}  // namespace zel
