// SPDX-License-Identifier: MIT
// The segment drawer written straight from its description: integer clipping
// of both ends, then every step of the 13-bit fixed-point walk from the clipped
// start to the clipped end, each drawn with the library's pen dot. For
// comparison with the library's walk, which skips the steps that cannot reach
// the bitmap. Coordinates must be small enough for 64-bit products.
#pragma once

#include <cstdint>

#include "draw/pen.h"

namespace zelref {

void DrawSegment(BitmapRecord* b, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t width,
                 const zel::draw::Pen& pen, int32_t style);

}  // namespace zelref
