// SPDX-License-Identifier: MIT
#include "common/records.h"

#include <cstddef>
#include <cstring>

#include "common/pixel_types.h"

namespace zel {

// Fixes the byte layout of the shared records at compile time, converts between the two bitmap
// layouts and checks a bitmap record's fields against each other. The conversions go field by
// field and copy no pixels, so both records then refer to the same Data. RecordIsUsable only reads
// the record, and neither conversion calls it.
static_assert(sizeof(BitmapRecord) == 88, "BitmapRecord is 88 bytes");
static_assert(offsetof(BitmapRecord, Origin) == 2, "");
static_assert(offsetof(BitmapRecord, Width) == 4, "");
static_assert(offsetof(BitmapRecord, BytesPerLine) == 12, "");
static_assert(offsetof(BitmapRecord, BitsPerComponent) == 18, "");
static_assert(offsetof(BitmapRecord, BytesPerPixel) == 22, "");
static_assert(offsetof(BitmapRecord, TransparentColorIndex) == 28, "");
static_assert(offsetof(BitmapRecord, ColorCount) == 32, "");
static_assert(offsetof(BitmapRecord, ColorMap) == 40, "");
static_assert(offsetof(BitmapRecord, Data) == 48, "");
static_assert(offsetof(BitmapRecord, Attached1) == 56, "");
static_assert(offsetof(BitmapRecord, Attached2) == 64, "");
static_assert(offsetof(BitmapRecord, Reserved72) == 72, "");
static_assert(offsetof(BitmapRecord, Attached3) == 80, "");
static_assert(sizeof(WorkBitmap) == 88, "WorkBitmap is 88 bytes");
static_assert(offsetof(WorkBitmap, PixelType) == 12, "");
static_assert(offsetof(WorkBitmap, Origin) == 22, "");
static_assert(offsetof(WorkBitmap, BaseWord1) == 24, "");
static_assert(offsetof(WorkBitmap, ColorCount) == 32, "");
static_assert(offsetof(WorkBitmap, TransparentColorIndex) == 34, "");
static_assert(offsetof(WorkBitmap, ColorMap) == 40, "");
// The attached slots sit in the opposite order to BitmapRecord, where Attached1 is at 56 and
// Attached2 at 64, so a raw memory copy between the two would swap them.
static_assert(offsetof(WorkBitmap, Attached2) == 56, "");
static_assert(offsetof(WorkBitmap, Attached1) == 64, "");
static_assert(offsetof(WorkBitmap, Attached3) == 80, "");
static_assert(sizeof(FilterMatrix) == 104, "FilterMatrix is 104 bytes");
static_assert(sizeof(ColorRecord) == 8, "ColorRecord is 8 bytes");
static_assert(sizeof(LoadParameters) == 32, "LoadParameters is 32 bytes");
static_assert(sizeof(MetadataEntry) == 24, "MetadataEntry is 24 bytes");
static_assert(sizeof(ThumbInfo) == 80, "ThumbInfo is 80 bytes");
static_assert(offsetof(ThumbInfo, HasOrientation) == 48, "");
static_assert(offsetof(ThumbInfo, OrientationPtr) == 56, "");
static_assert(offsetof(ThumbInfo, BigEndian) == 64, "");

void ToWorkBitmap(WorkBitmap* w, const BitmapRecord* b) {
    // Clears whatever has no counterpart in BitmapRecord, so no stale bytes stay in w.
    std::memset(w, 0, sizeof *w);
    w->Width = b->Width;
    w->Height = b->Height;
    w->BytesPerLine = b->BytesPerLine;
    w->PixelType = b->PixelType;
    w->BytesPerPixel = b->BytesPerPixel;
    w->BitsPerComponent = b->BitsPerComponent;
    w->ComponentsPerPixel = b->ComponentsPerPixel;
    w->RowAlignment = b->RowAlignment;
    w->Origin = b->Origin;
    w->BaseWord1 = b->BaseWord1;
    w->BaseWord2 = b->BaseWord2;
    // Keeps the low 16 bits: 256 survives, but 40000 becomes -25536 and ToBitmapRecord brings it
    // back negative.
    w->ColorCount = static_cast<int16_t>(static_cast<uint16_t>(b->ColorCount & 0xFFFF));
    w->TransparentColorIndex = b->TransparentColorIndex;
    w->ColorMap = b->ColorMap;
    w->Data = b->Data;
    w->Attached2 = b->Attached2;
    w->Attached1 = b->Attached1;
    w->Attached3 = b->Attached3;
}

// Reserved72 is not written, so b keeps the value it had before the call.
void ToBitmapRecord(BitmapRecord* b, const WorkBitmap* w) {
    b->PixelType = w->PixelType;
    b->Origin = w->Origin;
    b->Width = w->Width;
    b->Height = w->Height;
    b->BytesPerLine = w->BytesPerLine;
    b->RowAlignment = w->RowAlignment;
    b->BitsPerComponent = w->BitsPerComponent;
    b->ComponentsPerPixel = w->ComponentsPerPixel;
    b->BytesPerPixel = w->BytesPerPixel;
    b->BaseWord1 = static_cast<uint16_t>(w->BaseWord1);
    b->BaseWord2 = static_cast<uint16_t>(w->BaseWord2);
    b->TransparentColorIndex = w->TransparentColorIndex;
    b->ColorCount = w->ColorCount;  // sign-extended
    b->ColorMap = w->ColorMap;
    b->Data = w->Data;
    b->Attached1 = w->Attached1;
    b->Attached2 = w->Attached2;
    b->Attached3 = w->Attached3;
}

bool RecordIsUsable(const BitmapRecord* b) {
    if (b == nullptr) return false;
    if (b->Width < 0 || b->Height < 0 || b->BytesPerLine < 0) return false;
    // Stricter than BytesPerPixelOf, which accepts a depth such as 12: here only 8 and 16 pass,
    // and 1 for PX_BINARY.
    if (b->BitsPerComponent != 8 && b->BitsPerComponent != 16 &&
        !(b->PixelType == PX_BINARY && b->BitsPerComponent == 1))
        return false;
    int64_t rowBytes;
    if (b->PixelType == PX_BINARY) {
        // The base library gives one-bit bitmaps a BytesPerPixel of 0; any
        // other value contradicts the type, and code that steps by it would
        // read each one-bit row as Width pixels of that many bytes.
        if (b->BytesPerPixel != BytesPerPixelOf(PX_BINARY, b->BitsPerComponent)) return false;
        // Rounds up to whole bytes: 9 pixels need (9 + 7) / 8 = 2. Widening to 64 bits first keeps
        // the addition from overflowing at the largest widths.
        rowBytes = (static_cast<int64_t>(b->Width) + 7) / 8;
    } else {
        const int bpp = BytesPerPixelOf(b->PixelType, b->BitsPerComponent);
        // PX_BINARY has its own branch, so a bpp of 0 here means an unknown type.
        if (bpp == 0 || b->BytesPerPixel != bpp) return false;
        rowBytes = static_cast<int64_t>(b->Width) * bpp;
    }
    if (b->PixelType == PX_INDEXED && (b->ColorCount < 0 || b->ColorCount > 256)) return false;
    // An empty bitmap may have null Data and any non-negative BytesPerLine, but it must still pass
    // the type and depth checks above.
    if (b->Width == 0 || b->Height == 0) return true;
    // Padding is allowed: five 8-bit PX_RGB pixels need 15 bytes, so a BytesPerLine of 16 passes
    // and 14 fails.
    return b->Data != nullptr && b->BytesPerLine >= rowBytes;
}

}  // namespace zel
