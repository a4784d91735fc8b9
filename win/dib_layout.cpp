// SPDX-License-Identifier: MIT
// Packed-DIB layout: header, colour table and row packing for every pixel type.
#include "win/dib_layout.h"

#include <algorithm>
#include <cstring>

#include "common/channel_permute.h"
#include "common/parallel.h"
#include "common/records.h"


namespace zel {
namespace win {

int ComponentsOf(uint16_t pixelType) {
    switch (pixelType) {
        case PX_RGB:
        case PX_BGR: return 3;
        case PX_RGBA:
        case PX_ABGR:
        case PX_BGRA:
        case PX_ARGB: return 4;
        default: return 1;
    }
}

bool InterchangeRecordUsable(const BitmapRecord* b, bool allow16) {
    // The shared record check first (sizes, rows, BytesPerPixel against the
    // type, PX_BINARY included), then what the DIB forms need besides.
    if (!RecordIsUsable(b)) return false;
    if (b->PixelType == PX_BINARY) return b->BitsPerComponent == 1 && b->ComponentsPerPixel == 1;
    if (b->BitsPerComponent != 8 && !(allow16 && b->BitsPerComponent == 16)) return false;
    if (b->ComponentsPerPixel != ComponentsOf(b->PixelType)) return false;
    // An indexed bitmap of 16-bit samples has no DIB form.
    if (b->PixelType == PX_INDEXED && b->BitsPerComponent != 8) return false;
    if (b->PixelType == PX_GREY && (b->ColorCount < 0 || b->ColorCount > 256)) return false;
    return true;
}

DibLayout PackedDibLayout(const BitmapRecord* b) {
    DibLayout l;
    switch (b->PixelType) {
        case PX_BINARY:
            l.entries = 2;
            l.bitCount = 1;
            l.rowLength = OneBitRowLength(b->Width);
            break;
        case PX_GREY:
        case PX_INDEXED:
            // Left open for counts 0 and 2: both keep 8-bit rows with a table
            // that matches them (256 entries for 0, two for 2).
            l.entries = b->ColorCount == 0 ? 256u : static_cast<uint32_t>(b->ColorCount);
            l.bitCount = 8;
            l.rowLength = ChannelRowLength(1, b->Width);
            break;
        default:
            l.entries = 0;
            l.bitCount = static_cast<uint16_t>(b->BytesPerPixel * 8);
            l.rowLength = b->ComponentsPerPixel == 4 ? static_cast<size_t>(b->Width) * 4
                                                     : ChannelRowLength(3, b->Width);
            break;
    }
    return l;
}

bool PackedDibSize(const DibLayout& layout, int32_t height, size_t* bytes) {
    const uint64_t image = static_cast<uint64_t>(layout.rowLength) * static_cast<uint64_t>(height);
    const uint64_t total = sizeof(DibHeader) + 4ull * layout.entries + image;
    if (image > UINT32_MAX || total > UINT32_MAX) return false;
    *bytes = static_cast<size_t>(total);
    return true;
}

void FillDibHeader(DibHeader* h, const BitmapRecord* b, const DibLayout& layout) {
    std::memset(h, 0, sizeof *h);
    h->biSize = sizeof(DibHeader);
    h->biWidth = b->Width;
    h->biHeight = b->Height;
    h->biPlanes = 1;
    h->biBitCount = layout.bitCount;
    h->biCompression = platform::kBiRgb;
    h->biSizeImage = static_cast<uint32_t>(layout.rowLength * static_cast<size_t>(b->Height));
    h->biClrUsed = layout.entries;
}

void FillColorTable(RgbQuad* table, const BitmapRecord* b, uint32_t entries) {
    for (uint32_t i = 0; i < entries; ++i) {
        RgbQuad q{0, 0, 0, 0};
        if (b->ColorMap != nullptr && i < 256) {
            q.red = b->ColorMap[i];
            q.green = b->ColorMap[256 + i];
            q.blue = b->ColorMap[512 + i];
        } else if (entries > 1) {
            const uint8_t grey = static_cast<uint8_t>(i * 255 / (entries - 1));
            q.red = q.green = q.blue = grey;
        }
        table[i] = q;
    }
}

ChannelOrder DibOrderOf(uint16_t pixelType) {
    switch (pixelType) {
        case PX_RGB: return {2, 1, 0, -1};
        case PX_BGR: return {0, 1, 2, -1};
        case PX_RGBA: return {2, 1, 0, 3};
        case PX_ABGR: return {1, 2, 3, 0};
        case PX_BGRA: return {0, 1, 2, 3};
        case PX_ARGB: return {3, 2, 1, 0};
        default: return {0, 0, 0, -1};
    }
}

bool InDibOrder(const BitmapRecord* b) {
    switch (b->PixelType) {
        case PX_BINARY:
        case PX_GREY:
        case PX_INDEXED: return true;
        case PX_BGR: return b->ComponentsPerPixel == 3;
        case PX_BGRA: return b->ComponentsPerPixel == 4;
        default: return false;
    }
}

void WritePackedRows(uint8_t* rows, const BitmapRecord* b, const DibLayout& layout) {
    const int32_t h = b->Height;
    if (b->Width == 0 || h == 0) return;
    // One piece only when the stored rows are exactly DIB rows; a record whose
    // BytesPerLine differs from the DIB row length despite RowAlignment 4 is
    // copied row by row instead of being read past its buffer.
    if (b->RowAlignment == 4 && b->Origin == ZEL_ORIGIN_BOTTOM_UP && InDibOrder(b) &&
        static_cast<size_t>(b->BytesPerLine) == layout.rowLength) {
        std::memcpy(rows, b->Data, layout.rowLength * static_cast<size_t>(h));
        return;
    }
    const bool colour = b->PixelType == PX_RGB || b->PixelType == PX_RGBA || b->PixelType == PX_ABGR ||
                        b->PixelType == PX_BGRA || b->PixelType == PX_ARGB;
    const ChannelOrder o = DibOrderOf(b->PixelType);
    const int pick[4] = {o.blue, o.green, o.red, o.alpha};
    const int step = b->ComponentsPerPixel == 4 ? 4 : 3;
    ParallelRows(h, MinRowsPerBand(static_cast<int64_t>(layout.rowLength)), [&](int64_t first, int64_t last) {
        for (int32_t r = static_cast<int32_t>(first); r < last; ++r) {
            const uint8_t* src = SourceRowForDibRow(b, r);
            uint8_t* dst = rows + static_cast<size_t>(r) * layout.rowLength;
            if (!colour) std::memcpy(dst, src, std::min(layout.rowLength, static_cast<size_t>(b->BytesPerLine)));
            else PermuteChannels(dst, src, b->Width, step, pick);
        }
    });
}

void WritePackedDib(uint8_t* p, const BitmapRecord* b, const DibLayout& layout) {
    DibHeader header;
    FillDibHeader(&header, b, layout);
    std::memcpy(p, &header, sizeof header);
    RgbQuad* table = reinterpret_cast<RgbQuad*>(p + sizeof header);
    FillColorTable(table, b, layout.entries);
    WritePackedRows(p + sizeof header + 4 * static_cast<size_t>(layout.entries), b, layout);
}

}  // namespace win
}  // namespace zel
