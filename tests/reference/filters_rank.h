// SPDX-License-Identifier: MIT
// Literal reference versions of the rank and noise filters and of the drop
// shadow's painting, written straight from the algorithm text: one window per
// component, clamped coordinates, a plain sort. The optimised kernels of the
// library must give exactly these bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "zel_types.h"

namespace zelref {

enum class Rank { Maximum, Minimum, MedianBox, MedianCross };

// The pixel bytes (rows without padding, top to bottom in memory order) that the
// rank filter of window size n produces for src.
std::vector<uint8_t> RankFilter(const BitmapRecord* src, Rank op, int n);

// The pixel bytes of the fixed 5 x 5 noise reduction of src.
std::vector<uint8_t> ReduceNoise(const BitmapRecord* src);

// The drop shadow of a source of at least 64 x 64 pixels placed as is (the
// keep-size flag clear), softness a >= 0 and offset b >= 0: a new bitmap of the
// canvas size (pixel bytes and colour map filled in), or null on failure. The
// mask is blurred with the exported Gaussian blur. It follows the algorithm
// text plus the two choices the library makes: the four-byte types receive
// the shadow in their colour bytes, and the part of the shadow's interior that
// the image does not cover takes the mask's middle value.
BitmapRecord* DropShadow(const BitmapRecord* src, int a, int b);

}  // namespace zelref
