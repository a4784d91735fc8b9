// SPDX-License-Identifier: MIT
// The zof functions on WorkBitmap records: allocation, attached data, release,
// clipping, copying and single-bit access. (zofResize is in resize.cpp.)
#include <cstring>

#include "base_internal.h"
#include "common/parallel.h"

using namespace zelbase;

// Every field of the record is set, whatever it held before. On failure the
// record is all zeros (Data and ColorMap null) and nothing stays allocated.
// A zero width or height gives Data null.
namespace zelbase {
bool AllocateWork(WorkBitmap* bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width, int32_t height,
                  uint16_t bitsPerComponent, bool zeroPixels) {
    if (bitmap == nullptr) return false;
    std::memset(bitmap, 0, sizeof *bitmap);
    Layout layout;
    int32_t bytesPerLine;
    size_t bytes;
    if (!LayoutOf(pixelType, bitsPerComponent, &layout) || height < 0 ||
        !LineBytes(pixelType, layout, width, rowAlignment, &bytesPerLine) || !BufferBytes(bytesPerLine, height, &bytes))
        return false;
    uint8_t* data = nullptr;
    if (bytes != 0) {
        data = static_cast<uint8_t*>(zelMemoryAlloc(bytes));
        if (data == nullptr) return false;
        if (zeroPixels) std::memset(data, 0, bytes);
    }
    uint8_t* map = nullptr;
    if (pixelType == PX_GREY || pixelType == PX_INDEXED || pixelType == PX_BINARY) {
        map = NewColorMap(pixelType);
        if (map == nullptr) {
            zelMemoryFree(data);
            return false;
        }
    }
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->BytesPerLine = bytesPerLine;
    bitmap->PixelType = pixelType;
    bitmap->BytesPerPixel = layout.bytesPerPixel;
    bitmap->BitsPerComponent = layout.bitsPerComponent;
    bitmap->ComponentsPerPixel = layout.components;
    bitmap->RowAlignment = rowAlignment == 0 ? 1 : rowAlignment;
    bitmap->Origin = 0;
    bitmap->ColorCount = pixelType == PX_BINARY ? 2 : (map != nullptr ? 256 : 0);
    bitmap->TransparentColorIndex = -1;
    bitmap->ColorMap = map;
    bitmap->Data = data;
    return true;
}

// Clears what lies past the pixels of each row. A buffer with nothing to
// clear (no padding, no partial last byte) is not touched at all, and the
// rest is cleared in row bands over the pool: an uncleared buffer's pages
// are first touched (faulted in and zeroed by the kernel, 2 MiB at a time as
// huge pages) by whoever writes them next, usually the bands of an
// operation, not serially here.
void ZeroRowPadding(WorkBitmap* b) {
    if (b->Data == nullptr) return;
    const size_t used = PixelRowBytes(b->PixelType, b->BytesPerPixel, b->Width);
    const size_t line = static_cast<size_t>(b->BytesPerLine);
    // The bits of a one-bit row's last byte past its pixels belong to the
    // padding too (libpng, for one, leaves them as the memory held them).
    const uint8_t lastByteMask =
        b->PixelType == PX_BINARY && b->Width % 8 != 0 ? static_cast<uint8_t>(0xFF00u >> (b->Width % 8)) : 0xFF;
    if (line <= used && lastByteMask == 0xFF) return;
    uint8_t* data = b->Data;
    zel::ParallelRows(b->Height, zel::MinRowsPerBand(b->BytesPerLine), [&](int64_t first, int64_t last) {
        for (int64_t y = first; y < last; ++y) {
            uint8_t* row = data + static_cast<size_t>(y) * line;
            if (used != 0) row[used - 1] &= lastByteMask;
            if (line > used) std::memset(row + used, 0, line - used);
        }
    });
}
}  // namespace zelbase

extern "C" ZELBASE_API int32_t zofAllockEx(WorkBitmap* bitmap, uint16_t pixelType, uint16_t rowAlignment,
                                           int32_t width, int32_t height, uint16_t bitsPerComponent) {
    return AllocateWork(bitmap, pixelType, rowAlignment, width, height, bitsPerComponent, true) ? 1 : 0;
}

extern "C" ZELBASE_API int32_t zofAllockExUncleared(WorkBitmap* bitmap, uint16_t pixelType, uint16_t rowAlignment,
                                                    int32_t width, int32_t height, uint16_t bitsPerComponent) {
    if (!AllocateWork(bitmap, pixelType, rowAlignment, width, height, bitsPerComponent, false)) return 0;
    ZeroRowPadding(bitmap);
    return 1;
}

extern "C" ZELBASE_API int32_t zofAllock(WorkBitmap* bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width,
                                         int32_t height) {
    return zofAllockEx(bitmap, pixelType, rowAlignment, width, height, 0);
}

// Carries what callers do not set themselves after an allocation: the origin,
// the two base words and deep copies of the three attached blocks (replacing
// and releasing the destination's own). The copies are all or nothing: when one
// cannot be allocated the destination is left with no attached data.
extern "C" ZELBASE_API void zofCopyExtendedData(WorkBitmap* destination, const WorkBitmap* source) {
    if (destination == nullptr || source == nullptr || destination == source) return;
    destination->Origin = source->Origin;
    destination->BaseWord1 = source->BaseWord1;
    destination->BaseWord2 = source->BaseWord2;
    bool failed = false;
    void* a1 = CopyAttached(source->Attached1, &failed);
    void* a2 = failed ? nullptr : CopyAttached(source->Attached2, &failed);
    void* a3 = failed ? nullptr : CopyAttached(source->Attached3, &failed);
    if (failed) {
        FreeAttached(a1);
        FreeAttached(a2);
        FreeAttached(a3);
        a1 = a2 = a3 = nullptr;
    }
    // A destination sharing a block with the source (a view) must not release it.
    if (destination->Attached1 != source->Attached1) FreeAttached(destination->Attached1);
    if (destination->Attached2 != source->Attached2) FreeAttached(destination->Attached2);
    if (destination->Attached3 != source->Attached3) FreeAttached(destination->Attached3);
    destination->Attached1 = a1;
    destination->Attached2 = a2;
    destination->Attached3 = a3;
}

extern "C" ZELBASE_API void zofFree(WorkBitmap* bitmap) {
    if (bitmap == nullptr) return;
    FreeOwnedBlocks(bitmap);
    bitmap->Data = nullptr;
    bitmap->ColorMap = nullptr;
    bitmap->Attached1 = bitmap->Attached2 = bitmap->Attached3 = nullptr;
}

// Null region: 0 and the whole bitmap. A region: its intersection with the
// bitmap, or 16 (result all zeros) when that is empty or the region has a
// negative size.
extern "C" ZELBASE_API uint16_t zofGetClippingRect(const WorkBitmap* bitmap, const WorkRegion* region,
                                                   WorkRegion* result) {
    if (result == nullptr) return ZELBASE_ERR_PARAMETER;
    *result = WorkRegion{0, 0, 0, 0};
    if (bitmap == nullptr || bitmap->Width < 0 || bitmap->Height < 0) return ZELBASE_ERR_PARAMETER;
    if (region == nullptr) {
        *result = WorkRegion{0, 0, bitmap->Width, bitmap->Height};
        return 0;
    }
    if (region->Width <= 0 || region->Height <= 0) return ZELBASE_ERR_PARAMETER;
    const int64_t left = region->Left > 0 ? region->Left : 0;
    const int64_t top = region->Top > 0 ? region->Top : 0;
    int64_t right = static_cast<int64_t>(region->Left) + region->Width;
    int64_t bottom = static_cast<int64_t>(region->Top) + region->Height;
    if (right > bitmap->Width) right = bitmap->Width;
    if (bottom > bitmap->Height) bottom = bitmap->Height;
    if (right <= left || bottom <= top) return ZELBASE_ERR_PARAMETER;
    *result = WorkRegion{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                         static_cast<int32_t>(bottom - top)};
    return 0;
}

// A null row or a negative column has no pixel to read or write: the reader
// gives 0 and the writer changes nothing, instead of touching memory before
// the row (the column's upper end cannot be checked without the width).
extern "C" ZELBASE_API int32_t zofGetBitAtBuffer(const uint8_t* row, int32_t x) {
    if (row == nullptr || x < 0) return 0;
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

extern "C" ZELBASE_API void zofCleanAndSetBitAtBuffer(uint8_t* row, int32_t x, int32_t value) {
    if (row == nullptr || x < 0) return;
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
    row[x >> 3] = static_cast<uint8_t>(value ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
}

// The destination (its previous contents ignored, as after zofAllock) becomes a
// new bitmap holding the region of the source (null: all of it) with the same
// type, depth, row alignment, colour map, colour count, transparent index and
// extended data. A null destination, or the source itself, is left as it is
// (0): the copy of a bitmap in place is the bitmap. Codes: 16 for an unreadable
// source or an empty region, 5 out of memory (destination Data null).
extern "C" ZELBASE_API uint16_t zofCopy(const WorkBitmap* source, WorkBitmap* destination, const WorkRegion* region) {
    if (source == nullptr || !WorkIsReadable(*source)) return ZELBASE_ERR_PARAMETER;
    WorkRegion r;
    if (region == nullptr) {
        r = WorkRegion{0, 0, source->Width, source->Height};
    } else if (zofGetClippingRect(source, region, &r) != 0) {
        return ZELBASE_ERR_PARAMETER;
    }
    if (destination == nullptr || destination == source) return 0;
    if (!zofAllockEx(destination, source->PixelType, source->RowAlignment, r.Width, r.Height,
                     source->BitsPerComponent))
        return ZELBASE_ERR_MEMORY;
    if (source->ColorMap != nullptr && destination->ColorMap != nullptr)
        std::memcpy(destination->ColorMap, source->ColorMap, ZEL_COLORMAP_BYTES);
    destination->ColorCount = source->ColorCount;
    destination->TransparentColorIndex = source->TransparentColorIndex;
    // A region without columns copies nothing: an empty bitmap has no pixel
    // buffer, and memcpy must not be handed its null pointer.
    for (int32_t y = 0; r.Width > 0 && y < r.Height; ++y) {
        const uint8_t* from = source->Data + static_cast<size_t>(r.Top + y) * source->BytesPerLine;
        uint8_t* to = destination->Data + static_cast<size_t>(y) * destination->BytesPerLine;
        if (source->PixelType == PX_BINARY) {
            for (int32_t x = 0; x < r.Width; ++x) zofCleanAndSetBitAtBuffer(to, x, zofGetBitAtBuffer(from, r.Left + x));
        } else {
            std::memcpy(to, from + static_cast<size_t>(r.Left) * source->BytesPerPixel,
                        static_cast<size_t>(r.Width) * source->BytesPerPixel);
        }
    }
    if (!CopyExtendedChecked(destination, source)) {
        zofFree(destination);
        return ZELBASE_ERR_MEMORY;
    }
    return 0;
}

namespace zelbase {
bool CopyExtendedChecked(WorkBitmap* destination, const WorkBitmap* source) {
    zofCopyExtendedData(destination, source);
    return (source->Attached1 == nullptr || destination->Attached1 != nullptr) &&
           (source->Attached2 == nullptr || destination->Attached2 != nullptr) &&
           (source->Attached3 == nullptr || destination->Attached3 != nullptr);
}
}  // namespace zelbase
