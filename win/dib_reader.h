// The packed-DIB reader: a BITMAPINFOHEADER, its colour table (or bit-field
// masks) and pixel rows into a new bitmap of the base library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel_types.h"

namespace zel {
namespace win {

// Readable bytes unknown: the sizes the header declares are trusted, within
// kBarePointerLimit.
constexpr size_t kSizeUnknown = SIZE_MAX;
// The largest packed DIB read through a bare pointer (header, table and rows).
constexpr uint64_t kBarePointerLimit = 1ull << 31;

// Reads the packed DIB at dib, of which `available` bytes may be read
// (kSizeUnknown for a bare pointer). On success *result is a new bitmap with
// Origin bottom-up; on failure it is null. Codes: 50 for a DIB that cannot be
// read (bad header size, sizes outside the block or beyond the limits,
// run-length or other compressed rows, bit-field masks for a bit count other
// than 16 and 32), 5 when the bitmap or its colour map cannot be allocated.
uint16_t ReadPackedDib(const uint8_t* dib, size_t available, BitmapRecord** result);

}  // namespace win
}  // namespace zel
