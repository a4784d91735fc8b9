// SPDX-License-Identifier: MIT
// Conversions between the public BitmapRecord and the WorkBitmap of the base
// library's zof functions, and the checks that decide whether a caller's record
// can be read safely at all.
#pragma once

#include "common/pixel_types.h"
#include "zel_types.h"

namespace zel {

// Fills w from b: all 88 bytes zeroed first, base words widened, colour count cut
// to 16 bits, the attached-data pair crossed. Reserved30/72/76 are not carried.
void ToWorkBitmap(WorkBitmap* w, const BitmapRecord* b);

// Writes every carried field of w back into b; Reserved30/72/76 and the padding
// of b are left as they were.
void ToBitmapRecord(BitmapRecord* b, const WorkBitmap* w);

// True when every field the pixel loops rely on is consistent: a known pixel
// type, non-negative sizes, BytesPerPixel matching the type and depth (0 for
// PX_BINARY, whose rows hold eight pixels a byte: a byte step would walk a
// one-bit row as whole pixels of that many bytes), rows long enough for their
// pixels, a pixel buffer when there are pixels, and a PX_INDEXED colour count
// of at most 256. Bitmaps with no pixels (zero width or height) are usable.
// This is the one record check every operation that reads a BitmapRecord
// makes before it allocates anything.
//
// A colour map is not required. A PX_GREY bitmap without one means the grey
// ramp of its levels, everywhere. A PX_INDEXED bitmap without one has no
// colours: the operations that need them (the lookup-table engines, the
// channel swap, the colour count, the drawing colour) refuse it themselves,
// while those that only carry a map or write a colour table (the filters, the
// DIB writers) take it.
bool RecordIsUsable(const BitmapRecord* b);

}  // namespace zel
