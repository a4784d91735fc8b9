// SPDX-License-Identifier: MIT
#include "support/bitmaps.h"

#include <cstring>
#include <random>
#include <sstream>

#include "common/pixel_types.h"

namespace zeltest {

// Builds bitmaps for the tests and turns them back into bytes that can be compared. MakeBitmap
// allocates through the library and sets origin and colours, RandomBitmap adds seeded content, and
// the byte readers copy pixels, whole rows or the colour map out of a record. SameImage compares
// what PixelBytes returns, so row padding cannot cause a mismatch. The rest names test cases,
// patches a PNG header and gives LeakSanitizer its suppressions.
const std::vector<uint16_t> kAllPixelTypes = {PX_BINARY, PX_GREY, PX_INDEXED, PX_RGB, PX_RGBA,
                                              PX_BGR,    PX_ABGR, PX_BGRA,    PX_ARGB};
const std::vector<uint16_t> kBytePixelTypes = {PX_GREY, PX_INDEXED, PX_RGB,  PX_RGBA,
                                               PX_BGR,  PX_ABGR,    PX_BGRA, PX_ARGB};

const char* PixelTypeName(uint16_t type) {
    const zel::PixelTypeInfo* info = zel::FindPixelType(type);
    return info != nullptr ? info->name : "PX_UNKNOWN";
}

Bitmap MakeBitmap(uint16_t type, int32_t width, int32_t height, uint16_t rowAlignment, bool bottomUp) {
    Bitmap b(zelAllockBitmap(type, width, height, rowAlignment, nullptr));
    // A failed allocation comes back as an empty pointer, so callers must test the result before
    // using it.
    if (!b) return b;
    if (bottomUp) b->Origin = ZEL_ORIGIN_BOTTOM_UP;
    if (type == PX_INDEXED) {
        // The seed is a constant, so every PX_INDEXED bitmap made here carries the same colour
        // map, whatever seed later fills its pixels.
        std::mt19937 rng(12345);
        for (int i = 0; i < 768; ++i) b->ColorMap[i] = static_cast<uint8_t>(rng());
        b->ColorCount = 256;
    } else if (type == PX_GREY) {
        b->ColorCount = 256;
    }
    return b;
}

void FillRandom(BitmapRecord* b, uint32_t seed) {
    std::mt19937 rng(seed);
    // Padding uses up random numbers too, so the same seed gives other pixels under another row
    // length: with 21-byte rows the second row starts at draw 21, with rows padded to 24 at draw
    // 24.
    const size_t n = static_cast<size_t>(b->BytesPerLine) * static_cast<size_t>(b->Height);
    for (size_t i = 0; i < n; ++i) b->Data[i] = static_cast<uint8_t>(rng());
}

Bitmap RandomBitmap(uint16_t type, int32_t width, int32_t height, uint32_t seed, uint16_t rowAlignment,
                    bool bottomUp) {
    Bitmap b = MakeBitmap(type, width, height, rowAlignment, bottomUp);
    if (b) FillRandom(b.get(), seed);
    return b;
}

Bitmap Clone(const BitmapRecord* b) { return Bitmap(zelCloneBitmap(b)); }

static size_t RowBytes(const BitmapRecord* b) {
    // PX_BINARY packs eight pixels to a byte and rounds up, so 9 pixels take 2 bytes.
    if (b->PixelType == PX_BINARY) return (static_cast<size_t>(b->Width) + 7) / 8;
    return static_cast<size_t>(b->Width) * b->BytesPerPixel;
}

std::vector<uint8_t> PixelBytes(const BitmapRecord* b) {
    std::vector<uint8_t> out;
    const size_t row = RowBytes(b);
    for (int32_t y = 0; y < b->Height; ++y) {
        const uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        if (b->PixelType == PX_BINARY && (b->Width & 7) != 0) {
            // Only the bits inside the image count.
            out.insert(out.end(), p, p + row - 1);
            // The leftmost pixel is the highest bit. At width 13 the shift is 5, and 0xFF00 >> 5
            // leaves 0xF8 in the low byte, which keeps the last five pixels and clears the three
            // unused bits.
            out.push_back(static_cast<uint8_t>(p[row - 1] & (0xFF00 >> (b->Width & 7))));
        } else {
            out.insert(out.end(), p, p + row);
        }
    }
    return out;
}

std::vector<uint8_t> RawBytes(const BitmapRecord* b) {
    return std::vector<uint8_t>(b->Data, b->Data + static_cast<size_t>(b->BytesPerLine) * b->Height);
}

std::vector<uint8_t> ColorMapBytes(const BitmapRecord* b) {
    if (b->ColorMap == nullptr) return {};
    return std::vector<uint8_t>(b->ColorMap, b->ColorMap + ZEL_COLORMAP_BYTES);
}

::testing::AssertionResult SameImage(const BitmapRecord* a, const BitmapRecord* b) {
    if (a == nullptr || b == nullptr) return ::testing::AssertionFailure() << "null bitmap";
    if (a->PixelType != b->PixelType)
        return ::testing::AssertionFailure() << "pixel type " << a->PixelType << " vs " << b->PixelType;
    if (a->Width != b->Width || a->Height != b->Height)
        return ::testing::AssertionFailure() << "size " << a->Width << "x" << a->Height << " vs " << b->Width
                                             << "x" << b->Height;
    if (a->ColorCount != b->ColorCount)
        return ::testing::AssertionFailure() << "colour count " << a->ColorCount << " vs " << b->ColorCount;
    // Type and size are known to match here, so both byte lists have the same length and one row
    // length turns an index into a row and a byte for the message.
    const auto pa = PixelBytes(a), pb = PixelBytes(b);
    const size_t row = RowBytes(a);
    for (size_t i = 0; i < pa.size(); ++i)
        if (pa[i] != pb[i])
            return ::testing::AssertionFailure() << "pixel byte " << i % row << " of row " << i / row << ": "
                                                 << int(pa[i]) << " vs " << int(pb[i]);
    if ((a->PixelType == PX_GREY || a->PixelType == PX_INDEXED) && a->ColorMap && b->ColorMap)
        for (int i = 0; i < 768; ++i)
            if (a->ColorMap[i] != b->ColorMap[i])
                return ::testing::AssertionFailure() << "colour map byte " << i << ": " << int(a->ColorMap[i])
                                                     << " vs " << int(b->ColorMap[i]);
    return ::testing::AssertionSuccess();
}

std::string CaseName(uint16_t type, int32_t width, int32_t height, uint16_t align, bool bottomUp) {
    std::ostringstream s;
    s << PixelTypeName(type) << "_" << width << "x" << height << "_a" << align << (bottomUp ? "_bu" : "");
    return s.str();
}

// Expects at least 33 bytes with IHDR as the first chunk, since the offsets are fixed: width at
// 16, height at 20, CRC at 29, all big-endian.
std::vector<uint8_t> PngDeclaring(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    uint32_t crc = 0xFFFFFFFFu;
    // The CRC covers the chunk's type and its 13 data bytes, 12 to 28, but not the length before
    // them.
    for (size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

}  // namespace zeltest

// LeakSanitizer (sanitizer builds): fontconfig's first use allocates its
// configuration in blocks it keeps no pointer to, once per process. The text
// operations reach fontconfig, so every test executable ignores those.
#if !defined(_WIN32)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
