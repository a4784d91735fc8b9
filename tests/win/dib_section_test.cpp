// SPDX-License-Identifier: MIT
// DIB sections: header and table, the pixels for every type and origin, 16-bit
// samples, the copy back, and the null handle when no section can be made.
#include <gtest/gtest.h>

#include "tests/win/win_support.h"
#include "win/dib_section.h"
#include "zel.h"

namespace {

using namespace wintest;
using zeltest::Bitmap;
using zel::win::BitmapToDibSection;
using zel::win::DibSectionToBitmap;

TEST(DibSection, HeaderAndTableOfEveryType) {
    struct Case {
        uint16_t type;
        uint16_t bitCount;
        uint32_t entries;
        size_t rowLength;  // width 5
    };
    const Case cases[] = {{PX_BINARY, 1, 2, 4},  {PX_GREY, 8, 256, 8},  {PX_INDEXED, 8, 256, 8},
                          {PX_RGB, 24, 0, 16},   {PX_BGR, 24, 0, 16},   {PX_RGBA, 32, 0, 20},
                          {PX_ABGR, 32, 0, 20},  {PX_BGRA, 32, 0, 20},  {PX_ARGB, 32, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(zeltest::PixelTypeName(c.type));
        Bitmap b = zeltest::MakeBitmap(c.type, 5, 3);
        const auto layout = zel::win::SectionLayoutOf(b.get());
        EXPECT_EQ(layout.bitCount, c.bitCount);
        EXPECT_EQ(layout.entries, c.entries);
        EXPECT_EQ(layout.rowLength, c.rowLength);
        std::vector<uint8_t> info(40 + 4 * layout.entries, 0xCC);
        zel::win::FillSectionInfo(info.data(), b.get(), layout);
        const auto h = HeaderOf(info);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 5);
        EXPECT_EQ(h.biHeight, 3);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bitCount);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, 0u);
        EXPECT_EQ(h.biClrUsed, 0u);
        for (uint32_t i = 0; i < layout.entries; ++i) {
            const uint8_t* q = info.data() + 40 + 4 * i;
            uint8_t r, g, bl;
            if (c.type == PX_BINARY) r = g = bl = i ? 255 : 0;
            else if (c.type == PX_INDEXED) r = b->ColorMap[i], g = b->ColorMap[256 + i], bl = b->ColorMap[512 + i];
            else r = g = bl = static_cast<uint8_t>(i);
            ASSERT_EQ(q[0], bl) << i;
            ASSERT_EQ(q[1], g) << i;
            ASSERT_EQ(q[2], r) << i;
            ASSERT_EQ(q[3], 0) << i;
        }
    }
    // An indexed bitmap without a colour map gets the grey ramp.
    Bitmap b = zeltest::MakeBitmap(PX_INDEXED, 2, 2);
    zelMemoryFree(b->ColorMap);
    b->ColorMap = nullptr;
    std::vector<uint8_t> info(40 + 1024);
    zel::win::FillSectionInfo(info.data(), b.get(), zel::win::SectionLayoutOf(b.get()));
    EXPECT_EQ(info[40 + 4 * 200], 200);
}

// Grey and indexed bitmaps of two colours keep 8-bit section rows (the header
// says 8 bits) and come back unchanged.
TEST(DibSection, TwoColourGreyKeepsEightBitRows) {
    for (uint16_t type : {PX_GREY, PX_INDEXED}) {
        Bitmap b = zeltest::MakeBitmap(type, 9, 2);
        b->ColorCount = 2;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 9; ++x) zeltest::PixelAt(b.get(), x, y)[0] = static_cast<uint8_t>((x + y) & 1);
        const auto layout = zel::win::SectionLayoutOf(b.get());
        EXPECT_EQ(layout.bitCount, 8);
        EXPECT_EQ(layout.entries, 256u);
        EXPECT_EQ(layout.rowLength, 12u);
        HBITMAP raw = nullptr;
        uint8_t* bits = nullptr;
        ASSERT_EQ(BitmapToDibSection(b.get(), &raw, &bits), ZEL_OK);
        Object section(raw);
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[1], 0);  // DIB row 0 is the bottom row: (1 + 1) & 1
        EXPECT_EQ(bits[12], 0);
        EXPECT_EQ(bits[13], 1);
        const auto before = zeltest::PixelBytes(b.get());
        ASSERT_EQ(DibSectionToBitmap(bits, b.get()), ZEL_OK);
        EXPECT_EQ(zeltest::PixelBytes(b.get()), before);
    }
}

// The section's pixels are the packed DIB's rows, for every type, origin and
// padding, and copying the section back gives every pixel again.
TEST(DibSection, RoundTripOfEveryType) {
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (uint16_t align : {1, 4})
            for (bool bottomUp : {false, true})
                for (int32_t w : {1, 5, 37}) {
                    SCOPED_TRACE(zeltest::CaseName(type, w, 3, align, bottomUp));
                    Bitmap src = zeltest::RandomBitmap(type, w, 3, 21, align, bottomUp);
                    const std::vector<uint8_t> before = zeltest::RawBytes(src.get());
                    HBITMAP raw = nullptr;
                    uint8_t* bits = nullptr;
                    ASSERT_EQ(BitmapToDibSection(src.get(), &raw, &bits), ZEL_OK);
                    Object section(raw);
                    ASSERT_NE(raw, nullptr);
                    ASSERT_NE(bits, nullptr);
                    zel::platform::BitmapFacts facts;
                    ASSERT_TRUE(zel::platform::GetBitmapFacts(raw, &facts));
                    const auto layout = zel::win::SectionLayoutOf(src.get());
                    EXPECT_EQ(facts.bitsPixel, layout.bitCount);
                    EXPECT_EQ(facts.width, w);
                    EXPECT_EQ(facts.height, 3);

                    Block dib;
                    ASSERT_EQ(zelConvertBitmapIntoDIB(src.get(), dib.out()), ZEL_OK);
                    const std::vector<uint8_t> packed = dib.Bytes();
                    const uint8_t* rows = packed.data() + 40 + 4 * HeaderOf(packed).biClrUsed;
                    const size_t used = type == PX_BINARY ? (w + 7) / 8 : static_cast<size_t>(w) * layout.bitCount / 8;
                    for (int r = 0; r < 3; ++r)
                        EXPECT_EQ(0, std::memcmp(bits + r * layout.rowLength, rows + r * layout.rowLength, used)) << r;

                    // Back into the same bitmap: nothing changes.
                    ASSERT_EQ(DibSectionToBitmap(bits, src.get()), ZEL_OK);
                    EXPECT_EQ(zeltest::RawBytes(src.get()), before);
                    // Back into a cleared copy: every pixel returns.
                    Bitmap copy = zeltest::Clone(src.get());
                    std::memset(copy->Data, 0, copy->BytesPerLine * copy->Height);
                    ASSERT_EQ(DibSectionToBitmap(bits, copy.get()), ZEL_OK);
                    EXPECT_EQ(zeltest::PixelBytes(copy.get()), zeltest::PixelBytes(src.get()));
                }
}

// 16-bit samples reach the section as their more significant byte, in section
// order blue, green, red, alpha.
TEST(DibSection, SixteenBitSamplesUseTheirHighByte) {
    struct Names {
        uint16_t type;
        int red, green, blue, alpha;  // sample positions by name
    };
    const Names cases[] = {{PX_GREY, 0, 0, 0, -1},  {PX_RGB, 0, 1, 2, -1},  {PX_BGR, 2, 1, 0, -1},
                           {PX_RGBA, 0, 1, 2, 3},   {PX_ABGR, 3, 2, 1, 0},  {PX_BGRA, 2, 1, 0, 3},
                           {PX_ARGB, 1, 2, 3, 0}};
    for (const Names& c : cases)
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(zeltest::CaseName(c.type, 3, 2, 1, bottomUp));
            Bitmap src = Random16(c.type, 3, 2, 5, bottomUp);
            ASSERT_TRUE(src);
            HBITMAP raw = nullptr;
            uint8_t* bits = nullptr;
            ASSERT_EQ(BitmapToDibSection(src.get(), &raw, &bits), ZEL_OK);
            Object section(raw);
            ASSERT_NE(bits, nullptr);
            const int cpp = src->ComponentsPerPixel;
            const size_t rowLength = zel::win::ChannelRowLength(cpp, 3);
            for (int r = 0; r < 2; ++r)
                for (int x = 0; x < 3; ++x) {
                    const uint8_t* s = zeltest::PixelAt(src.get(), x, bottomUp ? r : 1 - r);
                    const uint8_t* d = bits + r * rowLength + x * cpp;
                    if (cpp == 1) {
                        EXPECT_EQ(d[0], s[1]);
                        continue;
                    }
                    EXPECT_EQ(d[0], s[2 * c.blue + 1]);
                    EXPECT_EQ(d[1], s[2 * c.green + 1]);
                    EXPECT_EQ(d[2], s[2 * c.red + 1]);
                    if (cpp == 4) {
                        EXPECT_EQ(d[3], s[2 * c.alpha + 1]);
                    }
                }
            // The copy back refuses 16-bit samples.
            EXPECT_EQ(DibSectionToBitmap(bits, src.get()), ZEL_ERR_UNUSABLE);
        }
    Bitmap rgb16 = Random16(PX_RGB, 3, 2, 5, false);
    HBITMAP ddb = nullptr;
    EXPECT_EQ(zelConvertBitmapIntoDDB(rgb16.get(), &ddb), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(ddb, nullptr);
}

// The section that cannot be created: 0 with a null handle, which callers
// test; the header that cannot be allocated: 5.
TEST(DibSection, FailuresOfTheSectionAndItsHeader) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 4, 4, 2);
    HBITMAP section = reinterpret_cast<HBITMAP>(1);
    zelTestFailAllocation(0);
    ASSERT_EQ(zelConvertBitmapIntoDIBSection(b.get(), &section), ZEL_OK);
    zel::platform::DeleteGdiObject(section);
    zelTestFailAllocation(1);
    EXPECT_EQ(zelConvertBitmapIntoDIBSection(b.get(), &section), ZEL_ERR_MEMORY);
    EXPECT_EQ(section, nullptr);
#ifndef _WIN32
    // Our sections count as allocations: the header buffer, then the section.
    zelTestFailAllocation(2);
    section = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(zelConvertBitmapIntoDIBSection(b.get(), &section), ZEL_OK);
    EXPECT_EQ(section, nullptr);
#endif
    zelTestFailAllocation(0);
    // A section too large for GDI: its pixels are never read, so a record
    // that only claims the size serves.
    Bitmap huge = zeltest::MakeBitmap(PX_BGRA, 1, 1);
    uint8_t* own = huge->Data;
    huge->Width = 70000;
    huge->Height = 70000;
    huge->BytesPerLine = 280000;
    section = reinterpret_cast<HBITMAP>(1);
    EXPECT_EQ(zelConvertBitmapIntoDIBSection(huge.get(), &section), ZEL_OK);
    EXPECT_EQ(section, nullptr);
    huge->Width = huge->Height = 1;
    huge->BytesPerLine = 4;
    huge->Data = own;

    Bitmap empty = zeltest::MakeBitmap(PX_RGB, 0, 3);
    EXPECT_EQ(zelConvertBitmapIntoDIBSection(empty.get(), &section), ZEL_OK);
    EXPECT_EQ(section, nullptr);
    EXPECT_EQ(zelConvertBitmapIntoDIBSection(nullptr, &section), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(DibSectionToBitmap(nullptr, b.get()), ZEL_ERR_UNUSABLE);
}

}  // namespace
