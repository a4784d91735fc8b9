// SPDX-License-Identifier: MIT
// Pieces shared by the tone and colour operations: the conversions of the
// curve formulas, the combined tone curve, the adjustment algorithm and the
// histograms.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// Conversion of a double to an integer toward zero with the result of the x86-64
// conversion instructions for values that do not fit (NaN, infinities, values
// out of range give the "integer indefinite" value, the most negative integer).
// The curve formulas take the low eight bits of such results for odd
// parameters (a gamma of 0, below 0 or NaN); a plain cast would be undefined.
inline int64_t TruncateToInt64(double x) {
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
    return INT64_MIN;
}
inline int32_t TruncateToInt32(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
    return INT32_MIN;
}
inline uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The contrast step of the contrast table and of ToneCurve on one value.
uint8_t ContrastValue(int64_t value, int32_t contrast);

// Fills T with the combined curve: brightness, then contrast, then gamma (the
// gamma step skipped within 0.9999 .. 1.0001).
void ToneCurve(uint8_t T[256], int32_t brightness, int32_t contrast, double gamma);

// The adjustment algorithm run by zelAdjust and called by zelAutomaticContrast:
// refuses PX_BINARY (17), fills ToneCurve, runs the single-table engine.
uint16_t AdjustAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t brightness,
                         int32_t contrast, double gamma);

// Histogram counts: 64-bit so that no bitmap size can overflow them.
using Histogram = int64_t[256];

// Counts byte k of every pixel into H[k] (k < 3; for four-byte pixels colour
// byte k, see FirstColorByte in core/engines.h). Returns the channel count n:
// BytesPerPixel, with 4 counted as 3.
int ChannelHistograms(const WorkBitmap* S, Histogram H[3]);

// The smallest (lo[k]) and largest (hi[k]) value of the bytes ChannelHistograms
// counts into H[k], that is the extent of that histogram; 0 and 255 for a
// bitmap without pixels. Returns the same channel count.
int ChannelExtents(const WorkBitmap* S, int lo[3], int hi[3]);

// Counts every pixel's luminance (one-byte pixels: the byte itself) into H.
void LuminanceHistogram(const WorkBitmap* S, Histogram H);

}  // namespace zel
