// SPDX-License-Identifier: MIT
// DIB sections: BitmapToDibSection, DibSectionToBitmap and
// zelConvertBitmapIntoDIBSection.
#include "win/dib_section.h"

#include <algorithm>
#include <cstring>

#include "core/heap.h"
#include "common/channel_permute.h"
#include "common/parallel.h"
#include "platform/gdi.h"
#include "zel.h"

namespace zel {
namespace win {
namespace {

// Byte positions, within a 16-bit source pixel, of the section's blue, green,
// red and alpha bytes: the more significant byte of each sample.
ChannelOrder SixteenBitOrderOf(uint16_t type) {
    // Samples are little-endian, so the high byte of sample n is at 2n + 1. In PX_RGB blue is
    // sample 2, hence byte 5. The -1 for no alpha is never used as an offset, because the copy
    // loop stops after ComponentsPerPixel entries.
    switch (type) {
        case PX_RGB: return {5, 3, 1, -1};
        case PX_BGR: return {1, 3, 5, -1};
        case PX_RGBA: return {5, 3, 1, 7};
        case PX_ABGR: return {3, 5, 7, 1};
        case PX_BGRA: return {1, 3, 5, 7};
        case PX_ARGB: return {7, 5, 3, 1};
        default: return {1, 1, 1, -1};  // PX_GREY
    }
}

// True when the bitmap's pixel block matches the section's byte for byte, so one memcpy serves in
// either direction. The row lengths must agree too: a 24-bit row of 5 pixels takes 15 bytes
// unpadded but 16 in a DIB, and a block copy would shift each later row.
bool OnePiece(const BitmapRecord* b, const SectionLayout& layout) {
    return b->Origin == ZEL_ORIGIN_BOTTOM_UP && b->BitsPerComponent <= 8 && InDibOrder(b) &&
           static_cast<size_t>(b->BytesPerLine) == layout.rowLength;
}

}  // namespace

SectionLayout SectionLayoutOf(const BitmapRecord* b) {
    SectionLayout l;
    const int cpp = b->ComponentsPerPixel;
    // Three 16-bit components give min(16, 8) x 3 = 24 bits.
    l.bitCount = static_cast<uint16_t>(std::min<int>(b->BitsPerComponent, 8) * cpp);
    if (b->PixelType == PX_BINARY) {
        l.entries = 2;
        l.rowLength = OneBitRowLength(b->Width);
    } else {
        // Only 8-bit pixels are table indices here; 24- and 32-bit pixels carry their colour
        // themselves.
        l.entries = l.bitCount == 8 ? 256 : 0;
        l.rowLength = ChannelRowLength(cpp, b->Width);
    }
    return l;
}

void FillSectionInfo(uint8_t* info, const BitmapRecord* b, const SectionLayout& layout) {
    DibHeader h;
    std::memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = b->Width;
    // A positive height declares bottom-up rows, the order in which FillSectionPixels writes them.
    h.biHeight = b->Height;
    h.biPlanes = 1;
    h.biBitCount = layout.bitCount;
    std::memcpy(info, &h, sizeof h);
    RgbQuad* table = reinterpret_cast<RgbQuad*>(info + sizeof h);
    for (uint32_t i = 0; i < layout.entries; ++i) {
        RgbQuad q{0, 0, 0, 0};
        if (b->PixelType == PX_BINARY) {
            // Bit 0 is black and bit 1 white; a colour map on the bitmap is not consulted.
            q.blue = q.green = q.red = i == 0 ? 0 : 255;
        } else if (b->PixelType == PX_INDEXED && b->ColorMap != nullptr) {
            // The map holds 256 reds, then 256 greens, then 256 blues. All 256 entries are read
            // whatever ColorCount says, so the map must be full size.
            q.red = b->ColorMap[i];
            q.green = b->ColorMap[256 + i];
            q.blue = b->ColorMap[512 + i];
        } else {
            // A grey ramp, used also for an indexed bitmap that has no colour map.
            q.blue = q.green = q.red = static_cast<uint8_t>(i);
        }
        table[i] = q;
    }
}

void FillSectionPixels(uint8_t* bits, const BitmapRecord* b, const SectionLayout& layout) {
    const int32_t h = b->Height;
    if (b->Width == 0 || h == 0) return;
    if (OnePiece(b, layout)) {
        std::memcpy(bits, b->Data, layout.rowLength * static_cast<size_t>(h));
        return;
    }
    const int cpp = b->ComponentsPerPixel;
    const bool sixteen = b->BitsPerComponent > 8;
    const ChannelOrder o = sixteen ? SixteenBitOrderOf(b->PixelType) : DibOrderOf(b->PixelType);
    // pick[k] is the source byte that goes to section byte k; section pixels are stored blue,
    // green, red, alpha.
    const int pick[4] = {o.blue, o.green, o.red, o.alpha};
    // Each row writes only its own rowLength bytes, so bands never touch the same output.
    ParallelRows(h, MinRowsPerBand(static_cast<int64_t>(layout.rowLength)), [&](int64_t first, int64_t last) {
        for (int32_t r = static_cast<int32_t>(first); r < last; ++r) {
            const uint8_t* src = SourceRowForDibRow(b, r);
            uint8_t* dst = bits + static_cast<size_t>(r) * layout.rowLength;
            if (cpp < 3 && !sixteen) {
                // The two row lengths can differ by their padding; the smaller one keeps the copy
                // inside both rows.
                std::memcpy(dst, src, std::min(layout.rowLength, static_cast<size_t>(b->BytesPerLine)));
            } else if (!sixteen) {
                PermuteChannels(dst, src, b->Width, cpp, pick);
            } else {
                // 16-bit samples: the high byte of each, in section order.
                for (int32_t x = 0; x < b->Width; ++x, src += b->BytesPerPixel, dst += cpp)
                    for (int k = 0; k < cpp; ++k) dst[k] = src[pick[k]];
            }
        }
    });
}

void ReadSectionPixels(const uint8_t* bits, BitmapRecord* b, const SectionLayout& layout) {
    const int32_t h = b->Height;
    if (b->Width == 0 || h == 0) return;
    if (OnePiece(b, layout)) {
        std::memcpy(b->Data, bits, layout.rowLength * static_cast<size_t>(h));
        return;
    }
    const int cpp = b->ComponentsPerPixel;
    const ChannelOrder o = DibOrderOf(b->PixelType);
    // The inverse of the packed order: bitmap byte o.blue takes the section's
    // blue, and so on.
    int pick[4] = {0, 0, 0, 0};
    // For a bitmap stored alpha, blue, green, red, o is {1, 2, 3, 0} and pick becomes {3, 0, 1,
    // 2}: bitmap byte 0 takes section byte 3, the alpha.
    pick[o.blue] = 0;
    pick[o.green] = 1;
    pick[o.red] = 2;
    if (cpp == 4) pick[o.alpha] = 3;
    ParallelRows(h, MinRowsPerBand(static_cast<int64_t>(layout.rowLength)), [&](int64_t first, int64_t last) {
        for (int32_t r = static_cast<int32_t>(first); r < last; ++r) {
            const uint8_t* src = bits + static_cast<size_t>(r) * layout.rowLength;
            uint8_t* dst = BitmapRowForDibRow(b, r);
            if (cpp < 3) std::memcpy(dst, src, std::min(layout.rowLength, static_cast<size_t>(b->BytesPerLine)));
            else PermuteChannels(dst, src, b->Width, cpp, pick);
        }
    });
}

// Both outputs are cleared first, so every early return leaves them null. On success the caller
// owns the section and must delete it; *bits points into the section and dies with it.
uint16_t BitmapToDibSection(BitmapRecord* bitmap, HBITMAP* section, uint8_t** bits) {
    if (section != nullptr) *section = nullptr;
    if (bits != nullptr) *bits = nullptr;
    if (section == nullptr || !InterchangeRecordUsable(bitmap, true)) return ZEL_ERR_UNUSABLE;
    const SectionLayout layout = SectionLayoutOf(bitmap);
    // 40 + 4 x 256 = 1064 bytes for 8-bit rows, 48 for 1-bit, 40 without a table.
    const size_t infoBytes = sizeof(DibHeader) + 4 * static_cast<size_t>(layout.entries);
    HeapBuffer<uint8_t> info(infoBytes);
    if (!info) return ZEL_ERR_MEMORY;
    std::memset(info.get(), 0, infoBytes);
    FillSectionInfo(info.get(), bitmap, layout);

    // A bitmap without pixels has no section; GDI refuses a zero-sized one too.
    void* pixels = nullptr;
    HBITMAP made = nullptr;
    if (bitmap->Width > 0 && bitmap->Height > 0) {
        platform::DeviceContext dc = platform::GetScreenDc();
        if (dc != nullptr) {
            // The screen context serves only this call and is released whether or not it succeeds.
            made = platform::CreateDibSection(dc, info.get(), &pixels);
            platform::ReleaseScreenDc(dc);
        }
    }
    if (made == nullptr || pixels == nullptr) {
        if (made != nullptr) platform::DeleteGdiObject(made);
        return ZEL_OK;  // no section: the null handle tells the caller
    }
    FillSectionPixels(static_cast<uint8_t*>(pixels), bitmap, layout);
    *section = made;
    if (bits != nullptr) *bits = static_cast<uint8_t*>(pixels);
    return ZEL_OK;
}

// The layout is computed again from the bitmap, so its size, pixel type and depth must not have
// changed since the section was made. Deeper samples are refused because the section kept only
// their high bytes.
uint16_t DibSectionToBitmap(const uint8_t* bits, BitmapRecord* bitmap) {
    if (bitmap == nullptr || bitmap->BitsPerComponent > 8) return ZEL_ERR_UNUSABLE;
    if (!InterchangeRecordUsable(bitmap, false) || bits == nullptr) return ZEL_ERR_UNUSABLE;
    ReadSectionPixels(bits, bitmap, SectionLayoutOf(bitmap));
    return ZEL_OK;
}

}  // namespace win
}  // namespace zel

// ZEL_OK can come with a null *section, so callers must test the handle too. The section has its
// own copy of the pixels, which lets the loader free the bitmap straight afterwards.
extern "C" ZEL_API uint16_t zelConvertBitmapIntoDIBSection(BitmapRecord* bitmap, HBITMAP* section) {
    return zel::win::BitmapToDibSection(bitmap, section, nullptr);
}
