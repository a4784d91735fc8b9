// The two lookup-table engines through which every per-pixel tone operation
// changes pixels.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// Applies lookup table T (256 entries) to bytes 0..2 of four-byte pixels and to
// every byte of one- and three-byte pixels, to the colour map entries of
// PX_INDEXED bitmaps, and through the grey level reduction to PX_GREY bitmaps
// of fewer than 256 levels (T is rewritten for that).
uint16_t SingleTableEngine(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, uint8_t T[256]);

// Applies channel table k (T + 256 k) to byte position k of every pixel (bytes
// 0..2 of four-byte pixels), or to red, green, blue of the colour map entries.
uint16_t ThreeTableEngine(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, const uint8_t T[768]);

// The grey level reduction: rewrites T for a PX_GREY bitmap of n levels
// (2 <= n < 256).
void ReduceGreyLevels(uint8_t T[256], int n);

}  // namespace zel
