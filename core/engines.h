// SPDX-License-Identifier: MIT
// The two lookup-table engines through which every per-pixel tone operation
// changes pixels.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// The byte of a four-byte pixel at which its three colour bytes start: 1 for the
// alpha-first types PX_ABGR and PX_ARGB (byte 0 is their alpha), 0 otherwise.
// The engines map, and the tone operations count and build their channel
// tables for, the colour bytes FirstColorByte .. FirstColorByte + 2, so alpha
// is never changed by a table.
inline int FirstColorByte(uint16_t pixelType) { return (pixelType == PX_ABGR || pixelType == PX_ARGB) ? 1 : 0; }

// Applies lookup table T (256 entries) to the three colour bytes of four-byte
// pixels (see FirstColorByte) and to
// every byte of one- and three-byte pixels, to the colour map entries of
// PX_INDEXED bitmaps, and through the grey level reduction to PX_GREY bitmaps
// of fewer than 256 levels (T is rewritten for that).
// Both engines refuse a PX_INDEXED bitmap without a colour map with 50.
uint16_t SingleTableEngine(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, uint8_t T[256]);

// Applies channel table k (T + 256 k) to byte position k of every pixel (colour
// byte k of four-byte pixels, see FirstColorByte), or to red, green, blue of the
// colour map entries.
uint16_t ThreeTableEngine(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, const uint8_t T[768]);

// The grey level reduction: rewrites T for a PX_GREY bitmap of n levels
// (2 <= n < 256).
void ReduceGreyLevels(uint8_t T[256], int n);

}  // namespace zel
