// SPDX-License-Identifier: MIT
// The polygon fill written straight from its description, for comparison with
// the library's fill (which visits only the rows inside the bitmap).
#pragma once

#include <cstdint>
#include <vector>

#include "zel_types.h"

namespace zelref {

// Fills the polygon through points on b with the pen bytes (b's BytesPerPixel
// of them): four corners of an axis-aligned rectangle listed with a horizontal
// first side fill that rectangle; anything else is scanned row by row from the
// smallest to the largest vertex y with the even-odd rule. Coordinates must be
// small enough for 64-bit products.
void FillPolygon(BitmapRecord* b, const std::vector<ZelPoint>& points, const uint8_t* pen);

}  // namespace zelref
