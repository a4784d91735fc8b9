// SPDX-License-Identifier: MIT
// The circle written straight from its description: the midpoint walk over
// every step of the octant from (0, radius) to the diagonal, mirrored eight
// ways, spans for the fill and pen dots for the outline (a styled thin outline
// runs its pattern once around the circumference). For comparison with the
// library's circle, which walks only the steps that can reach the bitmap.
#pragma once

#include <cstdint>

#include "draw/pen.h"

namespace zelref {

void FillCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, const zel::draw::Pen& pen);
void OutlineCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, uint32_t width,
                   const zel::draw::Pen& pen, int32_t style);

}  // namespace zelref
