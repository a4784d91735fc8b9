// SPDX-License-Identifier: MIT
// Pieces shared by the shape operations.
#pragma once

#include <cstdint>

#include "pen.h"

namespace zel {
namespace draw {

// FillSpan from min(xa, xb) to max(xa, xb) on every row from min(ya, yb) to
// max(ya, yb).
void FillRectangle(BitmapRecord* b, int64_t xa, int64_t ya, int64_t xb, int64_t yb, const Pen& pen);

// The even-odd fill of the closed polygon through count points (count >= 3).
// Returns 0, or 5 when its work lists cannot be obtained.
uint16_t FillPolygon(BitmapRecord* b, const ZelPoint* points, size_t count, const Pen& pen);

// The outline of the closed polygon: a chain through the points and back to the
// first. Returns 0, or 5 when its vertex list cannot be obtained.
uint16_t OutlinePolygon(BitmapRecord* b, const ZelPoint* points, size_t count, uint32_t width, const Pen& pen,
                        int32_t style);

}  // namespace draw
}  // namespace zel
