// SPDX-License-Identifier: MIT
// The drop shadow on WorkBitmaps (its own frame; see drop_shadow.cpp).
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// Source S, destination D or null for in place, region (only handed on to
// zofCopy for bitmaps too small for a shadow), softness A, offset B and the
// keep-size flag.
uint16_t DropShadowAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t softness,
                             int32_t offset, int32_t keepSize);

}  // namespace zel
