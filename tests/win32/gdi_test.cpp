// SPDX-License-Identifier: MIT
// DIB sections and device-dependent bitmaps through the real GDI: what zel
// hands to GDI is read back with GDI's own GetDIBits, and what GDI made is
// read by zel, for every pixel type, both origins and padded rows.
#include <gtest/gtest.h>

#include <cstring>

#include "win32_support.h"

namespace {

using namespace win32test;
using zeltest::Bitmap;

// Random bitmaps of each pixel type and shape are converted to a GDI bitmap and back again. The
// colours the source displays are the reference, and both the GDI bitmap and the returned record
// are reduced to the same top-down list, so storage order and row padding drop out of the
// comparison. Two further tests go one way: one blends alpha over a background, the other starts
// from a bitmap painted by GDI. Handles sit in GdiObject, so an ASSERT that leaves a test early
// still deletes them.
struct Shape {
    int32_t width, height;
    uint16_t align;
    bool bottomUp;
};
// DIB rows are multiples of 4 bytes, so widths 7, 9 and 13 at 3 bytes a pixel need 21, 27 and 39
// bytes and must grow to 24, 28 and 40 in GDI's layout.
const Shape kShapes[] = {{1, 1, 1, false}, {7, 5, 1, false}, {9, 4, 4, true}, {13, 3, 8, false}};

// Replaces the colour maps of grey and binary bitmaps with the standard ones; a PX_INDEXED map
// stays as generated.
Bitmap Source(uint16_t type, const Shape& s, uint32_t seed) {
    Bitmap b = zeltest::RandomBitmap(type, s.width, s.height, seed, s.align, s.bottomUp);
    UseStandardColorMap(b.get());
    return b;
}

// Depth is the product because a device may spread a pixel's bits over several planes.
int ScreenBitsPerPixel() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    return bits;
}

TEST(Win32DibSection, EveryPixelTypeShowsItsPixelsToGdiAndComesBack) {
    for (uint16_t type : zeltest::kAllPixelTypes) {
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(zeltest::CaseName(type, s.width, s.height, s.align, s.bottomUp));
            Bitmap src = Source(type, s, 11 + type);
            GdiObject section;
            ASSERT_EQ(zelConvertBitmapIntoDIBSection(src.get(), section.bitmapOut()), ZEL_OK);
            ASSERT_NE(section.bitmap(), nullptr);

            DIBSECTION ds{};
            // The returned size tells the two kinds of bitmap apart: GDI fills a whole DIBSECTION
            // for a section but just the smaller BITMAP for a device-dependent bitmap.
            ASSERT_EQ(GetObjectW(section.bitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
            EXPECT_NE(ds.dsBm.bmBits, nullptr);
            EXPECT_EQ(ds.dsBmih.biWidth, s.width);
            EXPECT_EQ(ds.dsBmih.biHeight, s.height) << "sections are bottom-up";
            // One-bit pixels are the exception to a byte per component: 3 components give 24 bits,
            // 4 give 32.
            const int bits = type == PX_BINARY ? 1 : 8 * src->ComponentsPerPixel;
            EXPECT_EQ(ds.dsBmih.biBitCount, bits);

            const std::vector<Rgb> shown = DisplayedPixels(src.get());
            EXPECT_TRUE(SamePixels(shown, GdiPixels(section.bitmap(), s.width, s.height), s.width));

            BitmapRecord* back = nullptr;
            ASSERT_EQ(zelConvertDDBIntoBitmap(section.bitmap(), &back), ZEL_OK);
            Bitmap owned(back);
            EXPECT_EQ(back->Width, s.width);
            EXPECT_EQ(back->Height, s.height);
            EXPECT_TRUE(SamePixels(shown, DisplayedPixels(back), s.width));
        }
    }
}

TEST(Win32Ddb, EveryPixelTypeBecomesAScreenBitmapAndComesBack) {
    const int screenBits = ScreenBitsPerPixel();
    for (uint16_t type : zeltest::kAllPixelTypes) {
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(zeltest::CaseName(type, s.width, s.height, s.align, s.bottomUp));
            Bitmap src = Source(type, s, 29 + type);
            GdiObject ddb;
            ASSERT_EQ(zelConvertBitmapIntoDDB(src.get(), ddb.bitmapOut()), ZEL_OK);
            ASSERT_NE(ddb.bitmap(), nullptr);

            BITMAP bm{};
            ASSERT_EQ(GetObjectW(ddb.bitmap(), sizeof bm, &bm), static_cast<int>(sizeof bm));
            EXPECT_EQ(bm.bmBits, nullptr) << "a device-dependent bitmap, not a section";
            EXPECT_EQ(bm.bmWidth, s.width);
            EXPECT_EQ(bm.bmHeight, s.height);
            // The comparisons below are exact, so they need a screen that keeps 8 bits per
            // channel; a 16-bit one would round the colours.
            EXPECT_EQ(bm.bmBitsPixel * bm.bmPlanes, screenBits) << "compatible with the screen";

            const std::vector<Rgb> shown = DisplayedPixels(src.get());
            EXPECT_TRUE(SamePixels(shown, GdiPixels(ddb.bitmap(), s.width, s.height), s.width));

            // Back through the packed DIB that GDI makes of it: 24 bits on a
            // true-colour screen.
            BitmapRecord* back = nullptr;
            ASSERT_EQ(zelConvertDDBIntoBitmap(ddb.bitmap(), &back), ZEL_OK);
            Bitmap owned(back);
            EXPECT_EQ(back->PixelType, PX_BGR);
            // The mask leaves other bits of Origin out of the check.
            EXPECT_EQ(back->Origin & ZEL_ORIGIN_BOTTOM_UP, ZEL_ORIGIN_BOTTOM_UP);
            EXPECT_TRUE(SamePixels(shown, DisplayedPixels(back), s.width));
        }
    }
}

TEST(Win32Ddb, AlphaIsFlattenedOverTheBackground) {
    struct Case {
        const char* name;
        uint16_t type;
        // Bytes in memory order, so alpha is byte 0 for PX_ARGB and byte 3 for PX_RGBA and
        // PX_BGRA.
        uint8_t pixel[4];
        const ColorRecord* background;
        Rgb expected;
    };
    const ColorRecord white = {255, 255, 255, 0};
    const ColorRecord teal = {0, 128, 128, 0};
    // For the fifth over teal, green is (204 * 128 + 100 * 51) / 255 = 122.4 and blue is (204 *
    // 128 + 50 * 51) / 255 = 112.4, so truncating and rounding agree on 122 and 112. Red is
    // exactly 40.
    const Case cases[] = {
        {"transparent over white", PX_RGBA, {200, 100, 50, 0}, &white, MakeRgb(255, 255, 255)},
        {"opaque over white", PX_RGBA, {200, 100, 50, 255}, &white, MakeRgb(200, 100, 50)},
        {"no background ignores alpha", PX_RGBA, {200, 100, 50, 0}, nullptr, MakeRgb(200, 100, 50)},
        // ((255 - a) * background + c * a) / 255 with a = 51.
        {"a fifth over teal, alpha first", PX_ARGB, {51, 200, 100, 50}, &teal, MakeRgb(40, 122, 112)},
        {"a fifth over teal, BGRA", PX_BGRA, {50, 100, 200, 51}, &teal, MakeRgb(40, 122, 112)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = zeltest::MakeBitmap(c.type, 3, 2, 4, false);
        // Four bytes are copied per pixel, so a type added to the table must have 4-byte pixels.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) std::memcpy(zeltest::PixelAt(b.get(), x, y), c.pixel, 4);
        GdiObject ddb;
        ASSERT_EQ(zelConvertBitmapIntoDDBEx(b.get(), ddb.bitmapOut(), c.background), ZEL_OK);
        EXPECT_TRUE(SamePixels(std::vector<Rgb>(6, c.expected), GdiPixels(ddb.bitmap(), 3, 2), 3));
    }
}

// A bitmap that GDI made and painted: zel reads it with the right rows up and
// the right channels.
TEST(Win32Ddb, CompatibleBitmapPaintedByGdiIsReadAsShown) {
    const int32_t w = 7, h = 5;
    GdiObject ddb(SolidCompatibleBitmap(w, h, MakeRgb(200, 0, 0)));
    ASSERT_NE(ddb.bitmap(), nullptr);
    struct Dot {
        int x, y;
        Rgb color;
    };
    // The dots are placed so that mistakes show: flipped rows would move (1, 0) to (1, 4), and
    // swapped red and blue would turn (10, 20, 30) into (30, 20, 10).
    const Dot dots[] = {{1, 0, MakeRgb(0, 255, 0)}, {6, 4, MakeRgb(0, 0, 255)}, {3, 2, MakeRgb(10, 20, 30)},
                        {0, 4, MakeRgb(255, 255, 255)}};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, ddb.bitmap());
    for (const Dot& d : dots) SetPixel(memory, d.x, d.y, d.color);
    // The bitmap must leave the memory DC before it is converted, since GetDIBits requires a
    // bitmap that is not selected into a DC, and DeleteObject fails on a selected one.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    std::vector<Rgb> expected(w * h, MakeRgb(200, 0, 0));
    // Same row-by-row order as DisplayedPixels: dot (6, 4) lands at 4 * 7 + 6 = 34, the last of 35
    // pixels.
    for (const Dot& d : dots) expected[d.y * w + d.x] = d.color;
    BitmapRecord* result = nullptr;
    ASSERT_EQ(zelConvertDDBIntoBitmap(ddb.bitmap(), &result), ZEL_OK);
    Bitmap owned(result);
    EXPECT_EQ(result->Width, w);
    EXPECT_EQ(result->Height, h);
    EXPECT_EQ(result->PixelType, PX_BGR);
    EXPECT_TRUE(SamePixels(expected, DisplayedPixels(result), w));
}

}  // namespace
