// SPDX-License-Identifier: MIT
// The packed-DIB reader. It is compiled into both libraries: the extension
// library's entry points (dib_import.cpp) and the base library's BMP files
// (bmp_file.cpp) read packed DIBs through it.
//
// Only the header's facts are trusted, and only as far as the memory allows:
// every read is bounded by the readable size (the block's size for a global
// handle; for a bare pointer what is readable there, found without touching
// it, and at most kBarePointerLimit). DIBs met in practice read with their true
// pixels: top-down rows (negative height) are put bottom-up, BI_BITFIELDS
// masks are decoded, run-length and other compressed rows are refused rather
// than read as raw rows.
#include "win/dib_reader.h"

#include <algorithm>
#include <cstring>

#include "common/dib_bytes.h"
#include "platform/gdi.h"
#include "win/dib_layout.h"
#include "zel_types.h"
#include "zelbase.h"

namespace zel {
namespace win {
namespace {

using dib::LoadLe16;
using dib::LoadLe32;
using platform::DibHeader;

// One channel of a bit-field mask: value = (word & mask) >> shift, scaled from
// 0 .. max to 0 .. 255 (integer division, as the 5-bit case).
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    uint8_t Decode(uint32_t word) const {
        if (max == 0) return 0;
        const uint64_t v = (word & mask) >> shift;
        return static_cast<uint8_t>(v * 255 / max);
    }
};
MaskChannel MakeChannel(uint32_t mask) {
    MaskChannel c;
    c.mask = mask;
    if (mask == 0) return c;
    while (((mask >> c.shift) & 1u) == 0) ++c.shift;
    c.max = mask >> c.shift;
    return c;
}

struct Masks {
    MaskChannel red, green, blue;
    bool alphaByte = false;  // the top byte is free of the masks: it is the alpha
};

// The fill rule of each bit count; pixel types and colour counts follow it.
enum class Rows { Binary, Nibbles, Bytes, Words, Triples, Quads, None };

}  // namespace

uint16_t ReadPackedDib(const uint8_t* dib, size_t available, BitmapRecord** result) {
    if (result == nullptr) return ZEL_ERR_UNUSABLE;
    *result = nullptr;
    if (dib == nullptr || available < 4) return ZEL_ERR_UNUSABLE;
    if (LoadLe32(dib) != sizeof(DibHeader)) return ZEL_ERR_UNUSABLE;  // OS/2 and V4/V5 headers included
    if (available < sizeof(DibHeader)) return ZEL_ERR_UNUSABLE;
    DibHeader h;
    std::memcpy(&h, dib, sizeof h);

    // Sizes: a width of at least 0, any height (negative: top-down). A width
    // or height of 0 reads as an empty bitmap, so an empty bitmap comes back
    // from the clipboard as it went in.
    if (h.biWidth < 0 || h.biHeight == INT32_MIN) return ZEL_ERR_UNUSABLE;
    const bool topDown = h.biHeight < 0;
    const int32_t height = topDown ? -h.biHeight : h.biHeight;
    const int32_t width = h.biWidth;
    const uint32_t bits = h.biBitCount;
    // Bit count 0 belongs to JPEG and PNG rows; above 32 no DIB exists.
    if (bits == 0 || bits > 32) return ZEL_ERR_UNUSABLE;

    // Rows: BI_RGB, or BI_BITFIELDS for 16 and 32 bits; anything else
    // (run-length, JPEG, PNG, CMYK) would be garbage if read as raw rows.
    const bool bitfields = h.biCompression == platform::kBiBitfields;
    if (h.biCompression != platform::kBiRgb && !(bitfields && (bits == 16 || bits == 32)))
        return ZEL_ERR_UNUSABLE;

    const uint64_t entries = dib::ColorTableEntries(bits, h.biClrUsed);
    const uint64_t maskBytes = bitfields ? 12 : 0;
    const uint64_t rowLength = DibRowLength(bits, width);
    const uint64_t tableOffset = sizeof(DibHeader) + maskBytes;
    const uint64_t rowsOffset = tableOffset + 4 * entries;  // entries < 2^32: below 2^35
    // rowLength < 2^33 and height < 2^31: the product fits 64 bits, but the sum
    // with rowsOffset might not, so the two parts are compared one by one.
    const uint64_t image = rowLength * static_cast<uint64_t>(height);
    if (rowsOffset > available || image > available - rowsOffset) return ZEL_ERR_UNUSABLE;

    Rows fill;
    uint16_t type;
    switch (bits) {
        case 1: fill = Rows::Binary; type = PX_BINARY; break;
        case 4: fill = Rows::Nibbles; type = PX_INDEXED; break;
        case 8: fill = Rows::Bytes; type = PX_INDEXED; break;
        case 16: fill = Rows::Words; type = PX_BGR; break;
        case 24: fill = Rows::Triples; type = PX_BGR; break;
        case 32: fill = Rows::Quads; type = PX_BGRA; break;
        default: fill = Rows::None; type = bits <= 8 ? PX_INDEXED : PX_BGR; break;
    }
    if (type == PX_INDEXED && entries == 0) type = PX_GREY;

    Masks masks;
    if (bitfields) {
        masks.red = MakeChannel(LoadLe32(dib + sizeof(DibHeader)));
        masks.green = MakeChannel(LoadLe32(dib + sizeof(DibHeader) + 4));
        masks.blue = MakeChannel(LoadLe32(dib + sizeof(DibHeader) + 8));
        masks.alphaByte = ((masks.red.mask | masks.green.mask | masks.blue.mask) & 0xFF000000u) == 0;
    } else if (bits == 16) {
        masks.red = MakeChannel(0x7C00);
        masks.green = MakeChannel(0x03E0);
        masks.blue = MakeChannel(0x001F);
    }

    BitmapRecord* b = zelAllockBitmap(type, width, height, 4, nullptr);
    if (b == nullptr) return ZEL_ERR_MEMORY;
    b->Origin = ZEL_ORIGIN_BOTTOM_UP;

    // Colour map of 2- to 8-bit results with a table; a 1-bit DIB's table
    // becomes the binary bitmap's colour map, so a white-on-black table is not
    // read inverted. Entries past the DIB's table are zero; only the first 256
    // table entries fit a colour map.
    if (bits <= 8 && entries > 0) {
        uint8_t* map = b->ColorMap;
        if (map == nullptr) map = static_cast<uint8_t*>(zelMemoryAlloc(ZEL_COLORMAP_BYTES));
        if (map == nullptr) {
            zelFreeBitmap(b);
            return ZEL_ERR_MEMORY;
        }
        std::memset(map, 0, ZEL_COLORMAP_BYTES);
        const uint8_t* table = dib + tableOffset;
        const uint64_t used = std::min<uint64_t>(entries, 256);
        for (uint64_t i = 0; i < used; ++i) {
            map[i] = table[4 * i + 2];
            map[256 + i] = table[4 * i + 1];
            map[512 + i] = table[4 * i + 0];
        }
        b->ColorMap = map;
    }
    if (type == PX_INDEXED) b->ColorCount = 1 << bits;
    else if (type == PX_GREY) b->ColorCount = 1 << bits;  // the levels of the bit count (at least 4)
    else if (type == PX_BINARY) b->ColorCount = 2;
    else b->ColorCount = 0;

    const uint8_t* rows = dib + rowsOffset;
    const size_t stride = static_cast<size_t>(b->BytesPerLine);
    if (width == 0 || height == 0) fill = Rows::None;  // no pixel buffer to fill
    for (int32_t r = 0; r < height && fill != Rows::None; ++r) {
        const uint8_t* src = rows + static_cast<size_t>(topDown ? height - 1 - r : r) * rowLength;
        uint8_t* dst = b->Data + static_cast<size_t>(r) * stride;
        switch (fill) {
            case Rows::Binary:
            case Rows::Triples:
                std::memcpy(dst, src, std::min<size_t>(rowLength, stride));
                break;
            case Rows::Nibbles:
                for (int32_t x = 0; x < width; ++x)
                    dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
                break;
            case Rows::Bytes:
                std::memcpy(dst, src, static_cast<size_t>(width));
                break;
            case Rows::Words:
                for (int32_t x = 0; x < width; ++x, dst += 3) {
                    const uint32_t word = LoadLe16(src + 2 * static_cast<size_t>(x));
                    dst[0] = masks.blue.Decode(word);
                    dst[1] = masks.green.Decode(word);
                    dst[2] = masks.red.Decode(word);
                }
                break;
            case Rows::Quads:
                if (!bitfields) {
                    std::memcpy(dst, src, static_cast<size_t>(width) * 4);
                    break;
                }
                for (int32_t x = 0; x < width; ++x, dst += 4) {
                    const uint32_t word = LoadLe32(src + 4 * static_cast<size_t>(x));
                    dst[0] = masks.blue.Decode(word);
                    dst[1] = masks.green.Decode(word);
                    dst[2] = masks.red.Decode(word);
                    dst[3] = masks.alphaByte ? static_cast<uint8_t>(word >> 24) : 255;
                }
                break;
            case Rows::None: break;
        }
    }
    *result = b;
    return ZEL_OK;
}

}  // namespace win
}  // namespace zel
