// SPDX-License-Identifier: MIT
// Literal versions of the two lookup-table engines on a work region of a
// BitmapRecord, in place, for comparison with the library's unrolled engines.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace coreref {

// Single-table engine: grey level reduction for PX_GREY of 2..255 levels, the
// colour map entries below ColorCount of PX_INDEXED, else every byte of one-
// and three-byte pixels and the three colour bytes of four-byte pixels (bytes
// 1..3 of PX_ABGR and PX_ARGB, bytes 0..2 of the others).
void SingleTable(BitmapRecord* b, const WorkRegion& r, const uint8_t T[256]);
// Three-table engine: table k for colour byte k (no grey level reduction).
void ThreeTable(BitmapRecord* b, const WorkRegion& r, const uint8_t T[768]);

}  // namespace coreref
