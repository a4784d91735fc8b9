// SPDX-License-Identifier: MIT
// Pixel layouts, colour maps, and the BitmapRecord life cycle: allocation,
// release and cloning.
#include <climits>
#include <cstring>

#include "base_internal.h"
#include "common/checked_size.h"
#include "common/parallel.h"
#include "common/pixel_types.h"
#include "common/records.h"

namespace zelbase {

// A depth of 0 asks for the type's default: 1 bit for PX_BINARY, 8 bits for the others. *layout is
// written only on success, so callers must test the result before reading it.
bool LayoutOf(uint16_t pixelType, uint16_t bitsPerComponent, Layout* layout) {
    const zel::PixelTypeInfo* info = zel::FindPixelType(pixelType);
    if (info == nullptr) return false;
    if (pixelType == PX_BINARY) {
        if (bitsPerComponent != 0 && bitsPerComponent != 1) return false;
        *layout = {0, 1, 1};
        return true;
    }
    if (bitsPerComponent == 0) bitsPerComponent = 8;
    // 16 bits passes for the types other than PX_INDEXED, whose pixels are one-byte indices into a
    // 256-entry map.
    if (bitsPerComponent != 8 && (bitsPerComponent != 16 || pixelType == PX_INDEXED)) return false;
    *layout = {static_cast<uint16_t>(zel::BytesPerPixelOf(pixelType, bitsPerComponent)), info->components,
               bitsPerComponent};
    return true;
}

size_t PixelRowBytes(uint16_t pixelType, uint16_t bytesPerPixel, int32_t width) {
    if (width <= 0) return 0;
    // Rounds up to whole bytes: 10 pixels give (10 + 7) / 8 = 2 bytes. Width is widened before the
    // addition, so a width near INT32_MAX cannot overflow.
    if (pixelType == PX_BINARY) return (static_cast<size_t>(width) + 7) / 8;
    return static_cast<size_t>(width) * bytesPerPixel;
}

bool LineBytes(uint16_t pixelType, const Layout& layout, int32_t width, uint16_t alignment, int32_t* bytesPerLine) {
    uint64_t padded;
    // PX_BINARY needs its own case because its layout says 0 bytes per pixel, which would make
    // each row 0 bits long.
    const uint64_t bitsPerPixel = pixelType == PX_BINARY ? 1 : 8 * uint64_t{layout.bytesPerPixel};
    // The sign test has to come before the cast, which would turn a negative width into a huge
    // unsigned one.
    if (width < 0 || !zel::AlignedRowBytes(bitsPerPixel, static_cast<uint64_t>(width), alignment, &padded))
        return false;
    *bytesPerLine = static_cast<int32_t>(padded);
    return true;
}

bool BufferBytes(int32_t bytesPerLine, int32_t height, size_t* bytes) {
    return bytesPerLine >= 0 && height >= 0 &&
           zel::BufferSize(static_cast<uint64_t>(bytesPerLine), static_cast<uint64_t>(height), kMaxPixelBufferBytes,
                           bytes);
}

// The map is planar: reds at 0..255, greens at 256..511, blues at 512..767, so entry i is map[i],
// map[256 + i], map[512 + i]. Clearing the whole block first is what leaves bytes 768..1023 zero.
void FillColorMap(uint8_t* map, uint16_t pixelType) {
    std::memset(map, 0, ZEL_COLORMAP_BYTES);
    if (pixelType == PX_BINARY) {
        map[1] = map[256 + 1] = map[512 + 1] = 255;  // entry 0 black, entry 1 white
        return;
    }
    // PX_GREY and PX_INDEXED start with a grey ramp.
    for (int i = 0; i < 256; ++i) map[i] = map[256 + i] = map[512 + i] = static_cast<uint8_t>(i);
}

uint8_t* NewColorMap(uint16_t pixelType) {
    auto* map = static_cast<uint8_t*>(zelMemoryAlloc(ZEL_COLORMAP_BYTES));
    if (map != nullptr) FillColorMap(map, pixelType);
    return map;
}

bool ChannelsOf(uint16_t pixelType, Channels* c) {
    const zel::PixelTypeInfo* info = zel::FindPixelType(pixelType);
    // Types with fewer than three components have no separate red, green and blue offsets; *c is
    // then left unwritten.
    if (info == nullptr || info->components < 3) return false;
    *c = {info->red, info->green, info->blue, info->alpha};
    return true;
}

// Judges the fields alone; that Data really holds Height rows of BytesPerLine bytes remains the
// caller's responsibility.
bool WorkIsReadable(const WorkBitmap& w) {
    Layout layout;
    if (!LayoutOf(w.PixelType, w.BitsPerComponent, &layout)) return false;
    if (w.PixelType != PX_BINARY && w.BytesPerPixel != layout.bytesPerPixel) return false;
    if (w.Width < 0 || w.Height < 0 || w.BytesPerLine < 0) return false;
    // An empty bitmap has no pixels to read, so it passes even with null Data; this must precede
    // the null test.
    if (w.Width == 0 || w.Height == 0) return true;
    if (w.Data == nullptr) return false;
    // Padding may make a row longer but never shorter than its pixels: 10 pixels of 3 bytes need
    // 30, so 32 passes and 28 fails.
    return static_cast<size_t>(w.BytesPerLine) >= PixelRowBytes(w.PixelType, layout.bytesPerPixel, w.Width);
}

}  // namespace zelbase

using namespace zelbase;

extern "C" ZELBASE_API BitmapRecord* zelAllockBitmapEx(uint16_t pixelType, int32_t width, int32_t height,
                                                       uint16_t rowAlignment, uint16_t bitsPerComponent) {
    // Checks before the first allocation, so impossible sizes allocate nothing.
    Layout layout;
    int32_t bytesPerLine;
    size_t bytes;
    if (!LayoutOf(pixelType, bitsPerComponent, &layout) || height < 0 ||
        !LineBytes(pixelType, layout, width, rowAlignment, &bytesPerLine) || !BufferBytes(bytesPerLine, height, &bytes))
        return nullptr;
    auto* record = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
    if (record == nullptr) return nullptr;
    WorkBitmap w;
    // Receives the depth resolved by LayoutOf, never 0. On failure only the record is released
    // here.
    if (!zofAllockEx(&w, pixelType, rowAlignment, width, height, layout.bitsPerComponent)) {
        zelMemoryFree(record);
        return nullptr;
    }
    std::memset(record, 0, sizeof *record);
    // The buffers held by w now belong to the record, so w must not be freed; zelFreeBitmap
    // releases them later.
    zel::ToBitmapRecord(record, &w);
    return record;
}

extern "C" ZELBASE_API BitmapRecord* zelAllockBitmap(uint16_t pixelType, int32_t width, int32_t height,
                                                     uint16_t rowAlignment, void* reserved) {
    if (reserved != nullptr) return nullptr;
    // Depth 0 lets LayoutOf choose the type's default.
    return zelAllockBitmapEx(pixelType, width, height, rowAlignment, 0);
}

extern "C" ZELBASE_API void zelFreeBitmap(BitmapRecord* bitmap) {
    if (bitmap == nullptr) return;
    // Must run before the record is freed, since the block pointers are read from it.
    FreeOwnedBlocks(bitmap);
    zelMemoryFree(bitmap);
}

namespace {

// The pixel buffer's copy, in row bands over the pool (common/parallel.h): the
// buffer was allocated uncleared on the calling thread, and each band copies
// (and first touches) its own rows.
void CopyInBands(uint8_t* to, const uint8_t* from, int32_t bytesPerLine, int32_t height) {
    // Widened so that row offsets can pass 2 GiB: 100000 rows of 30000 bytes reach 3,000,000,000,
    // beyond int32_t.
    const size_t row = static_cast<size_t>(bytesPerLine);
    // last is exclusive: a band from 10 to 20 copies ten rows, padding included, in one memcpy.
    zel::ParallelRows(height, zel::MinRowsPerBand(bytesPerLine), [&](int64_t first, int64_t last) {
        std::memcpy(to + static_cast<size_t>(first) * row, from + static_cast<size_t>(first) * row,
                    static_cast<size_t>(last - first) * row);
    });
}

}  // namespace

extern "C" ZELBASE_API void zelSetBaseThreadCount(int32_t count) { zel::SetThreadCount(count); }

extern "C" ZELBASE_API void zelTestSplitAllWork(int32_t on) { zel::SetSplitAllWork(on != 0); }

// Every field is copied; the pixel buffer (Height x BytesPerLine bytes), the
// colour map and the attached blocks are copied into blocks of their own. Any
// failed allocation releases what was made and gives null.
extern "C" ZELBASE_API BitmapRecord* zelCloneBitmap(const BitmapRecord* bitmap) {
    if (bitmap == nullptr) return nullptr;
    // A malformed record is refused before anything is read through it: its
    // fields would otherwise decide how many bytes are copied from Data.
    if (!zel::RecordIsUsable(bitmap)) return nullptr;
    size_t bytes = 0;
    // Computed before anything is allocated, so a refused size needs no cleanup.
    if (bitmap->Data != nullptr && !BufferBytes(bitmap->BytesPerLine, bitmap->Height, &bytes)) return nullptr;
    auto* copy = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bitmap, sizeof *copy);
    // The memcpy also copied the source's pointers. They are cleared before any step that can
    // fail, because the cleanup below would otherwise free blocks the source still owns.
    copy->Data = nullptr;
    copy->ColorMap = nullptr;
    copy->Attached1 = copy->Attached2 = copy->Attached3 = nullptr;
    bool failed = false;
    if (bitmap->Data != nullptr) {
        copy->Data = static_cast<uint8_t*>(zelMemoryAlloc(bytes));
        if (copy->Data == nullptr) failed = true;
        else if (bytes != 0) CopyInBands(copy->Data, bitmap->Data, bitmap->BytesPerLine, bitmap->Height);
    }
    if (!failed && bitmap->ColorMap != nullptr) {
        copy->ColorMap = static_cast<uint8_t*>(zelMemoryAlloc(ZEL_COLORMAP_BYTES));
        if (copy->ColorMap == nullptr) failed = true;
        else std::memcpy(copy->ColorMap, bitmap->ColorMap, ZEL_COLORMAP_BYTES);
    }
    // A null result alone is ambiguous, as an absent block also copies to null; failed tells the
    // two apart and stops the later copies.
    if (!failed) copy->Attached1 = CopyAttached(bitmap->Attached1, &failed);
    if (!failed) copy->Attached2 = CopyAttached(bitmap->Attached2, &failed);
    if (!failed) copy->Attached3 = CopyAttached(bitmap->Attached3, &failed);
    if (failed) {
        // Works on a half-built clone: each pointer is either the clone's own block or still null.
        zelFreeBitmap(copy);
        return nullptr;
    }
    return copy;
}
