// Conversions between the public BitmapRecord and the WorkBitmap of the base
// library's zof functions, and the checks that decide whether a caller's record
// can be read safely at all.
#pragma once

#include "zel_types.h"

namespace zel {

// Fills w from b: all 88 bytes zeroed first, base words widened, colour count cut
// to 16 bits, the attached-data pair crossed. Reserved30/72/76 are not carried.
void ToWorkBitmap(WorkBitmap* w, const BitmapRecord* b);

// Writes every carried field of w back into b; Reserved30/72/76 and the padding
// of b are left as they were.
void ToBitmapRecord(BitmapRecord* b, const WorkBitmap* w);

// Bytes per pixel of a pixel type at a given depth (0 for PX_BINARY and for
// unknown types).
int BytesPerPixelOf(uint16_t pixelType, int bitsPerComponent);

// True when every field the pixel loops rely on is consistent: a known pixel
// type, non-negative sizes, BytesPerPixel matching the type and depth, rows long
// enough for their pixels, a pixel buffer when there are pixels, a colour map for
// PX_GREY and PX_INDEXED, and a PX_INDEXED colour count of at most 256.
// Bitmaps with no pixels (zero width or height) are usable.
bool RecordIsUsable(const BitmapRecord* b);

}  // namespace zel
