// SPDX-License-Identifier: MIT
// Device-dependent bitmaps: the rows a bitmap hands to CreateDIBitmap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel_types.h"

namespace zel {
namespace win {

// Row length of the DDB source rows: 1-bit rows for PX_BINARY, 8-bit rows for
// PX_GREY and PX_INDEXED, 24-bit rows (blue, green, red) for the colour types.
size_t DdbRowLength(const BitmapRecord* b);

// The bitmap's rows in DIB row order as DDB source rows, in a block from
// zelMemoryAlloc (the caller frees it with zelMemoryFree), or null when it
// cannot be allocated. With a background, pixels of the alpha types are
// flattened over it: ((255 - a) x background + c x a) / 255 per channel.
// Background channels above 255 count as 255.
uint8_t* PackRowsForDdb(const BitmapRecord* b, const ColorRecord* background);

}  // namespace win
}  // namespace zel
