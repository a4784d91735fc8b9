// SPDX-License-Identifier: MIT
#include "win32_support.h"

#include <cstring>
#include <sstream>

namespace win32test {

// Bitmaps from either side are turned into lists of COLORREF values in one common order, so that a
// plain element-by-element comparison decides a test. Records are decoded here byte by byte,
// independently of the conversions under test, while GDI bitmaps are decoded by GetDIBits. The
// remaining helpers prepare inputs: standard colour maps and single-coloured GDI bitmaps or packed
// DIBs, whose handles pass to the caller. No state is kept between calls, and each screen DC is
// released in the function that took it.
Rgb Displayed(const BitmapRecord* b, int32_t x, int32_t y) {
    // In a bottom-up bitmap of height 4, displayed row 0 is stored row 3.
    const int32_t row = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    const uint8_t* line = b->Data + static_cast<size_t>(row) * b->BytesPerLine;
    // The map holds three planes of 256 bytes, so index 5 reads bytes 5, 261 and 517. Without a
    // map the index itself is the grey level.
    auto mapped = [&](int index) {
        if (b->ColorMap == nullptr) return MakeRgb(index, index, index);
        return MakeRgb(b->ColorMap[index], b->ColorMap[256 + index], b->ColorMap[512 + index]);
    };
    switch (b->PixelType) {
        case PX_BINARY: {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            const int bit = (line[x >> 3] >> (7 - (x & 7))) & 1;
            // Without a map a set bit must become white here, as mapped(1) would give the
            // near-black grey level 1.
            return b->ColorMap == nullptr ? (bit ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0)) : mapped(bit);
        }
        case PX_GREY:
        case PX_INDEXED: return mapped(line[x]);
        default: break;
    }
    const uint8_t* p = line + static_cast<size_t>(x) * b->BytesPerPixel;
    switch (b->PixelType) {
        case PX_RGB:
        case PX_RGBA: return MakeRgb(p[0], p[1], p[2]);
        case PX_BGR:
        case PX_BGRA: return MakeRgb(p[2], p[1], p[0]);
        case PX_ABGR: return MakeRgb(p[3], p[2], p[1]);
        case PX_ARGB: return MakeRgb(p[1], p[2], p[3]);
        // MakeRgb leaves the top byte 0, so this value differs from every colour GdiPixels can
        // return.
        default: return 0xFFFFFFFFu;
    }
}

std::vector<Rgb> DisplayedPixels(const BitmapRecord* b) {
    std::vector<Rgb> out;
    for (int32_t y = 0; y < b->Height; ++y)
        for (int32_t x = 0; x < b->Width; ++x) out.push_back(Displayed(b, x, y));
    return out;
}

std::vector<Rgb> GdiPixels(HBITMAP bitmap, int32_t width, int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits the rows need no padding and no colour table is written, so the buffer is exactly
    // width * height * 4 bytes.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bgrx(static_cast<size_t>(width) * height * 4);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bgrx.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    std::vector<Rgb> out;
    // A failed or partial read gives an empty list, which SamePixels reports as a difference in
    // size.
    if (rows != height) return out;
    for (size_t i = 0; i < bgrx.size(); i += 4) out.push_back(MakeRgb(bgrx[i + 2], bgrx[i + 1], bgrx[i]));
    return out;
}

void UseStandardColorMap(BitmapRecord* b) {
    if (b->ColorMap == nullptr) return;
    if (b->PixelType == PX_GREY) {
        for (int i = 0; i < 256; ++i) b->ColorMap[i] = b->ColorMap[256 + i] = b->ColorMap[512 + i] = static_cast<uint8_t>(i);
    } else if (b->PixelType == PX_BINARY) {
        // Only entries 0 and 1 of each plane are set, as a one-bit pixel can reach no others.
        for (int c = 0; c < 3; ++c) {
            b->ColorMap[256 * c] = 0;
            b->ColorMap[256 * c + 1] = 255;
        }
    }
}

::testing::AssertionResult SamePixels(const std::vector<Rgb>& expected, const std::vector<Rgb>& actual,
                                      int32_t width) {
    // Checked first because the loop below indexes both lists by the size of expected.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << expected.size() << " pixels expected, " << actual.size() << " read";
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The increment runs only on a mismatch, so differences at 8 and 12 leave first at 8 and
        // differ at 2.
        if (expected[i] != actual[i] && differ++ == 0) first = i;
    }
    if (differ == 0) return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << differ << " pixels differ, first at (" << first % width << ", " << first / width << "): expected 0x"
      << std::hex << expected[first] << ", read 0x" << actual[first];
    return ::testing::AssertionFailure() << s.str();
}

HBITMAP SolidCompatibleBitmap(int32_t width, int32_t height, Rgb color) {
    HDC screen = GetDC(nullptr);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would yield a
    // monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(color);
    // FillRect leaves out the right and bottom edges, so width and height cover the last column
    // and row.
    const RECT all = {0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HGLOBAL SolidPackedDib(int32_t width, int32_t height, Rgb color) {
    // Rounds up to 4 bytes: width 7 gives 21 bytes, stored as 24.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    // Zeroed memory already sets biCompression to BI_RGB and clears the row padding.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + row * height);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = static_cast<DWORD>(row * height);
    // A 24-bit DIB of this kind has no colour table, so the pixels follow the header directly.
    uint8_t* pixels = reinterpret_cast<uint8_t*>(header + 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = pixels + y * row + x * 3;
            p[0] = GetBValue(color), p[1] = GetGValue(color), p[2] = GetRValue(color);
        }
    GlobalUnlock(block);
    return block;
}

}  // namespace win32test
