// SPDX-License-Identifier: MIT
// Packed-DIB layout of a bitmap: header, colour table and rows, as pure
// computation on byte buffers. Shared by the packed-DIB writer, the DDB
// conversion and (for the record checks and channel orders) the DIB section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"
#include "zel_types.h"

namespace zel {
namespace win {

using platform::DibHeader;
using platform::RgbQuad;

// Row lengths of DIB rows (padded to 4 bytes) for width w.
inline size_t OneBitRowLength(int64_t w) { return static_cast<size_t>((w + 31) / 32) * 4; }
inline size_t ChannelRowLength(int n, int64_t w) { return static_cast<size_t>((n * w + 3) / 4) * 4; }
// ((bitCount x w + 31) / 32) x 4: the row length of a DIB of any bit count.
inline uint64_t DibRowLength(uint32_t bitCount, int64_t w) {
    return ((static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(w) + 31) / 32) * 4;
}

// The checks every interchange entry makes on a caller's record: the shared
// record check (RecordIsUsable: a known pixel type, non-negative sizes,
// BytesPerPixel matching the type and depth, rows long enough for their
// pixels), then ComponentsPerPixel matching the type, 8 bits per component
// (or 16 when allow16; 1 for PX_BINARY) and a grey or indexed colour count of
// 0 to 256. A colour map is not required: grey and indexed bitmaps without one
// get a grey ramp.
bool InterchangeRecordUsable(const BitmapRecord* b, bool allow16);

// Components per pixel of a pixel type (1 for PX_BINARY, PX_GREY, PX_INDEXED).
int ComponentsOf(uint16_t pixelType);

// Packed-DIB layout of a usable bitmap of at most 8 bits per component.
//
// Grey and indexed bitmaps always get 8-bit rows and a header that describes
// them: a table of ColorCount entries, and of 256 entries when ColorCount is 0
// (an 8-bit DIB without a table would claim 256 entries anyway). A count of 2
// keeps 8-bit rows with a two-entry table rather than pretending the rows are
// 1-bit.
struct DibLayout {
    uint32_t entries = 0;   // colour-table entries
    uint16_t bitCount = 0;  // biBitCount
    size_t rowLength = 0;   // bytes per DIB row
};
DibLayout PackedDibLayout(const BitmapRecord* b);

// The whole packed-DIB size 40 + 4 x entries + rowLength x height; false when
// biSizeImage (rowLength x height) or the block would not fit 32 bits, the
// limit of the DIB format itself.
bool PackedDibSize(const DibLayout& layout, int32_t height, size_t* bytes);

// BITMAPINFOHEADER of a packed DIB (bottom-up, BI_RGB, no masks).
void FillDibHeader(DibHeader* header, const BitmapRecord* b, const DibLayout& layout);

// Colour table of `entries` RGBQUADs: the bitmap's colour map, or without one
// the grey ramp i x 255 / (entries - 1). A single entry is black (the ramp
// formula would divide by zero).
void FillColorTable(RgbQuad* table, const BitmapRecord* b, uint32_t entries);

// The bitmap row that DIB row r (bottom-up) comes from.
inline const uint8_t* SourceRowForDibRow(const BitmapRecord* b, int32_t r) {
    const int32_t y = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? r : b->Height - 1 - r;
    return b->Data + static_cast<size_t>(y) * static_cast<size_t>(b->BytesPerLine);
}
inline uint8_t* BitmapRowForDibRow(BitmapRecord* b, int32_t r) {
    const int32_t y = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? r : b->Height - 1 - r;
    return b->Data + static_cast<size_t>(y) * static_cast<size_t>(b->BytesPerLine);
}

// Byte positions, within a source pixel, of the DIB's blue, green, red and
// alpha bytes for an 8-bit colour type (alpha -1 for 3-component types).
struct ChannelOrder {
    int blue, green, red, alpha;
};
ChannelOrder DibOrderOf(uint16_t pixelType);


// True when the bitmap's pixel bytes are already in DIB order: one component
// per pixel, PX_BGR with 3 or PX_BGRA with 4 components.
bool InDibOrder(const BitmapRecord* b);

// Writes the packed DIB's rows (height x rowLength bytes, zero-filled by the
// caller) from the bitmap: in one piece when the bitmap's rows are already DIB
// rows, else row by row in DIB row order.
void WritePackedRows(uint8_t* rows, const BitmapRecord* b, const DibLayout& layout);

// The whole packed DIB of a usable bitmap (header, colour table, rows) at p,
// which holds the PackedDibSize bytes of its layout, zero-filled. The one
// writer of packed DIBs: global blocks of the extension library and BMP files
// of the base library (this file is compiled into both).
void WritePackedDib(uint8_t* p, const BitmapRecord* b, const DibLayout& layout);

}  // namespace win
}  // namespace zel
