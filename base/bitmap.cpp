// SPDX-License-Identifier: MIT
// Pixel layouts, colour maps, and the BitmapRecord life cycle: allocation,
// release and cloning.
#include <climits>
#include <cstring>

#include "base_internal.h"

namespace zelbase {

bool LayoutOf(uint16_t pixelType, uint16_t bitsPerComponent, Layout* layout) {
    uint16_t components;
    switch (pixelType) {
        case PX_BINARY:
            if (bitsPerComponent != 0 && bitsPerComponent != 1) return false;
            *layout = {0, 1, 1};
            return true;
        case PX_INDEXED:
            if (bitsPerComponent != 0 && bitsPerComponent != 8) return false;
            *layout = {1, 1, 8};
            return true;
        case PX_GREY: components = 1; break;
        case PX_RGB:
        case PX_BGR: components = 3; break;
        case PX_RGBA:
        case PX_ABGR:
        case PX_BGRA:
        case PX_ARGB: components = 4; break;
        default: return false;
    }
    if (bitsPerComponent == 0) bitsPerComponent = 8;
    if (bitsPerComponent != 8 && bitsPerComponent != 16) return false;
    *layout = {static_cast<uint16_t>(components * (bitsPerComponent / 8)), components, bitsPerComponent};
    return true;
}

size_t PixelRowBytes(uint16_t pixelType, uint16_t bytesPerPixel, int32_t width) {
    if (width <= 0) return 0;
    if (pixelType == PX_BINARY) return (static_cast<size_t>(width) + 7) / 8;
    return static_cast<size_t>(width) * bytesPerPixel;
}

bool LineBytes(uint16_t pixelType, const Layout& layout, int32_t width, uint16_t alignment, int32_t* bytesPerLine) {
    if (width < 0) return false;
    const uint64_t a = alignment == 0 ? 1 : alignment;
    const uint64_t row = pixelType == PX_BINARY ? (static_cast<uint64_t>(width) + 7) / 8
                                                : static_cast<uint64_t>(width) * layout.bytesPerPixel;
    const uint64_t padded = (row + a - 1) / a * a;
    if (padded > static_cast<uint64_t>(INT32_MAX)) return false;
    *bytesPerLine = static_cast<int32_t>(padded);
    return true;
}

bool BufferBytes(int32_t bytesPerLine, int32_t height, size_t* bytes) {
    if (bytesPerLine < 0 || height < 0) return false;
    const uint64_t total = static_cast<uint64_t>(bytesPerLine) * static_cast<uint64_t>(height);
    if (total > SIZE_MAX || total > kMaxPixelBufferBytes) return false;
    *bytes = static_cast<size_t>(total);
    return true;
}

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
    switch (pixelType) {
        case PX_RGB: *c = {0, 1, 2, -1}; return true;
        case PX_RGBA: *c = {0, 1, 2, 3}; return true;
        case PX_BGR: *c = {2, 1, 0, -1}; return true;
        case PX_ABGR: *c = {3, 2, 1, 0}; return true;
        case PX_BGRA: *c = {2, 1, 0, 3}; return true;
        case PX_ARGB: *c = {1, 2, 3, 0}; return true;
        default: return false;
    }
}

void WorkFromRecord(WorkBitmap* w, const BitmapRecord* b) {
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
    w->ColorCount = static_cast<int16_t>(static_cast<uint16_t>(b->ColorCount & 0xFFFF));
    w->TransparentColorIndex = b->TransparentColorIndex;
    w->ColorMap = b->ColorMap;
    w->Data = b->Data;
    w->Attached1 = b->Attached1;
    w->Attached2 = b->Attached2;
    w->Attached3 = b->Attached3;
}

void RecordFromWork(BitmapRecord* b, const WorkBitmap* w) {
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
    b->ColorCount = w->ColorCount;
    b->ColorMap = w->ColorMap;
    b->Data = w->Data;
    b->Attached1 = w->Attached1;
    b->Attached2 = w->Attached2;
    b->Attached3 = w->Attached3;
}

bool WorkIsReadable(const WorkBitmap& w) {
    Layout layout;
    if (!LayoutOf(w.PixelType, w.BitsPerComponent, &layout)) return false;
    if (w.PixelType != PX_BINARY && w.BytesPerPixel != layout.bytesPerPixel) return false;
    if (w.Width < 0 || w.Height < 0 || w.BytesPerLine < 0) return false;
    if (w.Width == 0 || w.Height == 0) return true;
    if (w.Data == nullptr) return false;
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
    if (!zofAllockEx(&w, pixelType, rowAlignment, width, height, layout.bitsPerComponent)) {
        zelMemoryFree(record);
        return nullptr;
    }
    std::memset(record, 0, sizeof *record);
    RecordFromWork(record, &w);
    return record;
}

extern "C" ZELBASE_API BitmapRecord* zelAllockBitmap(uint16_t pixelType, int32_t width, int32_t height,
                                                     uint16_t rowAlignment, void* reserved) {
    if (reserved != nullptr) return nullptr;
    return zelAllockBitmapEx(pixelType, width, height, rowAlignment, 0);
}

extern "C" ZELBASE_API void zelFreeBitmap(BitmapRecord* bitmap) {
    if (bitmap == nullptr) return;
    zelMemoryFree(bitmap->Data);
    zelMemoryFree(bitmap->ColorMap);
    FreeAttached(bitmap->Attached1);
    FreeAttached(bitmap->Attached2);
    FreeAttached(bitmap->Attached3);
    zelMemoryFree(bitmap);
}

// Every field is copied; the pixel buffer (Height x BytesPerLine bytes), the
// colour map and the attached blocks are copied into blocks of their own. Any
// failed allocation releases what was made and gives null.
extern "C" ZELBASE_API BitmapRecord* zelCloneBitmap(const BitmapRecord* bitmap) {
    if (bitmap == nullptr) return nullptr;
    // A malformed record is refused before anything is read through it: its
    // fields would otherwise decide how many bytes are copied from Data.
    WorkBitmap fields;
    WorkFromRecord(&fields, bitmap);
    if (!WorkIsReadable(fields)) return nullptr;
    if (bitmap->PixelType == PX_INDEXED && (bitmap->ColorCount < 0 || bitmap->ColorCount > 256)) return nullptr;
    size_t bytes = 0;
    if (bitmap->Data != nullptr && !BufferBytes(bitmap->BytesPerLine, bitmap->Height, &bytes)) return nullptr;
    auto* copy = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bitmap, sizeof *copy);
    copy->Data = nullptr;
    copy->ColorMap = nullptr;
    copy->Attached1 = copy->Attached2 = copy->Attached3 = nullptr;
    bool failed = false;
    if (bitmap->Data != nullptr) {
        copy->Data = static_cast<uint8_t*>(zelMemoryAlloc(bytes));
        if (copy->Data == nullptr) failed = true;
        else if (bytes != 0) std::memcpy(copy->Data, bitmap->Data, bytes);
    }
    if (!failed && bitmap->ColorMap != nullptr) {
        copy->ColorMap = static_cast<uint8_t*>(zelMemoryAlloc(ZEL_COLORMAP_BYTES));
        if (copy->ColorMap == nullptr) failed = true;
        else std::memcpy(copy->ColorMap, bitmap->ColorMap, ZEL_COLORMAP_BYTES);
    }
    if (!failed) copy->Attached1 = CopyAttached(bitmap->Attached1, &failed);
    if (!failed) copy->Attached2 = CopyAttached(bitmap->Attached2, &failed);
    if (!failed) copy->Attached3 = CopyAttached(bitmap->Attached3, &failed);
    if (failed) {
        zelFreeBitmap(copy);
        return nullptr;
    }
    return copy;
}
