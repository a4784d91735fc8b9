// SPDX-License-Identifier: MIT
// The packed-DIB reader: a BITMAPINFOHEADER, its colour table (or bit-field
// masks) and pixel rows into a new bitmap of the base library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel_types.h"

namespace zel {
namespace win {

// The largest packed DIB read through a bare pointer (header, table and rows).
constexpr size_t kBarePointerLimit = size_t{1} << 31;

// Reads the packed DIB at dib, of which `available` bytes may be read. On
// success *result is a new bitmap with Origin bottom-up (empty when the width
// or height is 0); on failure it is null. Codes: 50 for a DIB that cannot be
// read (bad header size, a negative width, sizes beyond `available`,
// run-length or other compressed rows, bit-field masks for a bit count other
// than 16 and 32), 5 when the bitmap or its colour map cannot be allocated.
uint16_t ReadPackedDib(const uint8_t* dib, size_t available, BitmapRecord** result);

}  // namespace win
}  // namespace zel
