// SPDX-License-Identifier: MIT
// Reordering the bytes of every pixel of a row: the one kernel behind the
// channel swap and the rows of packed DIBs (which store blue, green, red).
#pragma once

#include <cstdint>

namespace zel {

// dst[x * step + k] = src[x * step + pick[k]] for x = 0 .. width - 1 and
// k = 0 .. step - 1; step is 3 or 4 and pick[k] < step. dst and src must not
// overlap. Vector variants (common/simd.h) move 4 to 16 pixels a step; every
// variant writes exactly these bytes and no byte past dst's width * step.
void PermuteChannels(uint8_t* dst, const uint8_t* src, int32_t width, int step, const int pick[4]);

// The plain loop the variants are checked against (and the baseline).
void PermuteChannelsScalar(uint8_t* dst, const uint8_t* src, int32_t width, int step, const int pick[4]);

}  // namespace zel
