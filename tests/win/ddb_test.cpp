// SPDX-License-Identifier: MIT
// Device-dependent bitmaps: source rows and alpha flattening, the round trip
// through a screen-compatible bitmap, and the read-back at each depth.
#include <gtest/gtest.h>

#include "tests/win/win_support.h"
#include "win/ddb.h"
#include "win/ddb_reader.h"
#include "zel.h"

namespace {

using namespace wintest;
using zeltest::Bitmap;

// PackRowsForDdb on a one-pixel bitmap of an alpha type.
Rgb Flatten(uint16_t type, Rgb c, int alpha, const ColorRecord* background) {
    // A 1x1 bitmap leaves only channel order and alpha to matter, with no row order or padding
    // involved.
    Bitmap b = zeltest::MakeBitmap(type, 1, 1);
    uint8_t* p = b->Data;
    switch (type) {
        case PX_RGBA: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = alpha; break;
        case PX_BGRA: p[2] = c.r, p[1] = c.g, p[0] = c.b, p[3] = alpha; break;
        case PX_ABGR: p[3] = c.r, p[2] = c.g, p[1] = c.b, p[0] = alpha; break;
        default: p[1] = c.r, p[2] = c.g, p[3] = c.b, p[0] = alpha; break;  // PX_ARGB
    }
    uint8_t* rows = zel::win::PackRowsForDdb(b.get(), background);
    EXPECT_NE(rows, nullptr);
    // The packed rows hold blue first, so red is read from offset 2. The caller owns the buffer
    // and must release it with zelMemoryFree.
    const Rgb out{rows[2], rows[1], rows[0]};
    zelMemoryFree(rows);
    return out;
}

TEST(Ddb, AlphaFlattening) {
    // 300 is the telling value in loud: cut to its low byte it would give 44, while clamping gives
    // 255. 0x1FF would read 255 either way.
    const ColorRecord white{255, 255, 255, 0}, dim{10, 20, 30, 0}, loud{0x1FF, 300, 255, 0};
    struct Case {
        const char* name;
        Rgb colour;
        int alpha;
        const ColorRecord* background;
        Rgb expected;
    };
    const Case cases[] = {
        {"transparent over white", {200, 100, 50}, 0, &white, {255, 255, 255}},
        {"opaque over white", {200, 100, 50}, 255, &white, {200, 100, 50}},
        {"no background ignores alpha", {200, 100, 50}, 0, nullptr, {200, 100, 50}},
        // ((255 - 128) x 10 + 200 x 128) / 255 = 105, and so on.
        {"half over a dim colour", {200, 100, 50}, 128, &dim, {105, 60, 40}},
        {"background channels above 255 count as 255", {0, 0, 0}, 0, &loud, {255, 255, 255}},
    };
    // Each case runs through all four alpha layouts with the same expected colour, so a channel or
    // alpha byte taken from the wrong offset shows up for that layout alone.
    for (const Case& c : cases)
        for (uint16_t type : {PX_RGBA, PX_BGRA, PX_ABGR, PX_ARGB}) {
            SCOPED_TRACE(std::string(c.name) + " " + zeltest::PixelTypeName(type));
            const Rgb got = Flatten(type, c.colour, c.alpha, c.background);
            EXPECT_EQ(got.r, c.expected.r);
            EXPECT_EQ(got.g, c.expected.g);
            EXPECT_EQ(got.b, c.expected.b);
        }
}

// Bitmap -> DDB -> bitmap keeps every colour (the read-back is 24-bit).
TEST(Ddb, RoundTripKeepsColours) {
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (uint16_t align : {1, 4})
            for (bool bottomUp : {false, true}) {
                SCOPED_TRACE(zeltest::CaseName(type, 5, 3, align, bottomUp));
                // Five pixels make rows that need padding: at 24 bits a row is 15 bytes with align
                // 1 and 16 with align 4, so a wrong stride would shift the later rows.
                Bitmap src = zeltest::RandomBitmap(type, 5, 3, 31, align, bottomUp);
                if (type == PX_GREY) src->ColorCount = 256;
                Object ddb;
                ASSERT_EQ(zelConvertBitmapIntoDDB(src.get(), ddb.bitmapOut()), ZEL_OK);
                ASSERT_NE(ddb.bitmap(), nullptr);
                BitmapRecord* raw = nullptr;
                ASSERT_EQ(zelConvertDDBIntoBitmap(ddb.bitmap(), &raw), ZEL_OK);
                Bitmap back(raw);
                // These asserts end the test on a mismatch, because the colour comparison only
                // makes sense for two bitmaps of equal size.
                ASSERT_EQ(back->PixelType, PX_BGR);
                ASSERT_EQ(back->Width, 5);
                ASSERT_EQ(back->Height, 3);
                EXPECT_TRUE(SameColours(src.get(), back.get()));
            }
}

TEST(Ddb, BackgroundReachesTheDdb) {
    Bitmap src = zeltest::MakeBitmap(PX_RGBA, 2, 1);
    // Both pixels have the same colour and differ only in alpha, 0 and 255, so the first must come
    // back as the background and the second unchanged.
    const uint8_t pixels[8] = {200, 100, 50, 0, 200, 100, 50, 255};
    std::memcpy(src->Data, pixels, 8);
    const ColorRecord white{255, 255, 255, 0};
    Object ddb;
    ASSERT_EQ(zelConvertBitmapIntoDDBEx(src.get(), ddb.bitmapOut(), &white), ZEL_OK);
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelConvertDDBIntoBitmap(ddb.bitmap(), &raw), ZEL_OK);
    Bitmap back(raw);
    // Blue comes first in the read-back. Six bytes are the two 24-bit pixels of the single row;
    // any padding after them is not compared.
    const uint8_t expected[6] = {255, 255, 255, 50, 100, 200};
    EXPECT_EQ(0, std::memcmp(back->Data, expected, 6));
}

// The packed DIB of a GDI bitmap has 1, 4, 8 or 24 bits by the bitmap's depth,
// with the full colour table of its bit count.
TEST(Ddb, ReadBackBitCountFollowsTheDepth) {
    struct Case {
        uint16_t depth, bitCount;
        uint32_t entries;
    };
    for (const Case c : {Case{1, 1, 2}, Case{4, 4, 16}, Case{8, 8, 256}, Case{16, 24, 0}, Case{24, 24, 0},
                         Case{32, 24, 0}}) {
        SCOPED_TRACE(c.depth);
        // Nine pixels fill no whole number of 32-bit words at any tested bit count, so each row
        // has padding.
        Object bitmap(zel::platform::CreateBitmapOfDepth(9, 3, c.depth));
        ASSERT_NE(bitmap.bitmap(), nullptr);
        Block dib(zel::win::DdbToPackedDib(bitmap.bitmap(), nullptr));
        ASSERT_NE(dib.get(), nullptr);
        const std::vector<uint8_t> bytes = dib.Bytes();
        const auto h = HeaderOf(bytes);
        EXPECT_EQ(h.biBitCount, c.bitCount);
        EXPECT_EQ(h.biWidth, 9);
        EXPECT_EQ(h.biHeight, 3);
        // Rows round up to 4 bytes. For 9 pixels that is 4 bytes at 1 bit, 8 at 4 bits, 12 at 8
        // bits and 28 at 24 bits.
        const size_t row = ((c.bitCount * 9 + 31) / 32) * 4;
        EXPECT_EQ(h.biSizeImage, row * 3);
        // This is a lower bound, so a block larger than its contents passes. The 8-bit case needs
        // 40 + 1024 + 36 = 1100 bytes.
        EXPECT_GE(bytes.size(), 40 + 4 * c.entries + row * 3);
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelConvertDIBIntoBitmap(dib.get(), &raw), ZEL_OK);
        Bitmap b(raw);
        EXPECT_EQ(b->PixelType, c.bitCount == 1 ? PX_BINARY : c.bitCount <= 8 ? PX_INDEXED : PX_BGR);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                const Rgb p = ColourAt(b.get(), x, y);
                ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0);  // a new bitmap is black
            }
    }
}

TEST(Ddb, Failures) {
    // The pointer value 1 is a marker that is never dereferenced; finding null afterwards proves
    // that the failing call wrote to the output.
    BitmapRecord* out = reinterpret_cast<BitmapRecord*>(1);
    EXPECT_EQ(zelConvertDDBIntoBitmap(nullptr, &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(out, nullptr);
    HBITMAP deleted = zel::platform::CreateBitmapOfDepth(2, 2, 32);
    ASSERT_TRUE(zel::platform::DeleteGdiObject(deleted));
#ifndef _WIN32  // a deleted handle may be reused by GDI at once
    EXPECT_EQ(zelConvertDDBIntoBitmap(deleted, &out), ZEL_ERR_UNUSABLE);
#endif
    EXPECT_EQ(zelConvertDDBIntoBitmap(nullptr, nullptr), ZEL_ERR_UNUSABLE);

    // Every allocation of the conversion failing in turn gives 5 and no handle.
    Bitmap b = zeltest::RandomBitmap(PX_RGBA, 3, 2, 3);
    HBITMAP ddb = nullptr;
    // With 0 no allocation fails. This first run must succeed, and the count read after it sets
    // how many rounds the loop below makes.
    zelTestFailAllocation(0);
    ASSERT_EQ(zelConvertBitmapIntoDDB(b.get(), &ddb), ZEL_OK);
    zel::platform::DeleteGdiObject(ddb);
    const int64_t allocations = zelTestAllocationCount();
    ASSERT_GE(allocations, 2);  // header buffer and packed rows at least
    for (int64_t n = 1; n <= allocations; ++n) {
        zelTestFailAllocation(n);
        // The marker is set again in each round, otherwise the null left by the previous failure
        // would satisfy the check.
        ddb = reinterpret_cast<HBITMAP>(1);
        EXPECT_EQ(zelConvertBitmapIntoDDB(b.get(), &ddb), ZEL_ERR_MEMORY) << n;
        EXPECT_EQ(ddb, nullptr);
    }
    // Failure injection is global state, so it is switched off before other tests run in the same
    // process.
    zelTestFailAllocation(0);
}

}  // namespace
