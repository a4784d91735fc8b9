// SPDX-License-Identifier: MIT
// Packed DIBs written from bitmaps: header, colour table and rows for every
// pixel type, origin and row padding.
#include <gtest/gtest.h>

#include "tests/win/win_support.h"
#include "support/threads.h"
#include "common/parallel.h"
#include "win/dib_layout.h"
#include "win/dib_section.h"
#include "zel.h"

namespace {

using namespace wintest;
using zeltest::Bitmap;

struct Names {
    int red, green, blue, alpha;  // byte positions by name; alpha -1 when none
};
// The default marks types that are not compared by channel. A caller has to leave those out before
// it uses the positions, as LayoutOfEveryPixelType does with its early continue, since -1 would
// index the byte before the pixel.
Names NamesOf(uint16_t type) {
    switch (type) {
        case PX_RGB: return {0, 1, 2, -1};
        case PX_RGBA: return {0, 1, 2, 3};
        case PX_BGR: return {2, 1, 0, -1};
        case PX_BGRA: return {2, 1, 0, 3};
        case PX_ABGR: return {3, 2, 1, 0};
        case PX_ARGB: return {1, 2, 3, 0};
        default: return {-1, -1, -1, -1};
    }
}

// Returns the block's bytes as a vector, which outlives the block itself. A failed conversion is
// recorded but does not stop the calling test.
std::vector<uint8_t> ToDib(BitmapRecord* b) {
    Block dib;
    EXPECT_EQ(zelConvertBitmapIntoDIB(b, dib.out()), ZEL_OK);
    return dib.Bytes();
}

TEST(PackedDib, ThreeByTwoRgbByteForByte) {
    // Displayed rows: top (1..9), bottom (10..18).
    const uint8_t top[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, bottom[9] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The bottom displayed row comes first, and red, green, blue turns into blue, green, red: 10,
    // 11, 12 becomes 12, 11, 10. Nine bytes are padded with three zeros to 12.
    const std::vector<uint8_t> expectedRows = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,
                                               3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up, aligned to 4" : "top-down");
        Bitmap b = zeltest::MakeBitmap(PX_RGB, 3, 2, bottomUp ? 4 : 1, bottomUp);
        // PixelAt counts stored rows, so the top row goes to row 1 of a bottom-up bitmap and to
        // row 0 otherwise. Both bitmaps show the same picture and must give the same DIB, whatever
        // their own padding.
        std::memcpy(zeltest::PixelAt(b.get(), 0, bottomUp ? 1 : 0), top, 9);
        std::memcpy(zeltest::PixelAt(b.get(), 0, bottomUp ? 0 : 1), bottom, 9);
        const std::vector<uint8_t> dib = ToDib(b.get());
        ASSERT_EQ(dib.size(), 40u + 24u);
        const auto h = HeaderOf(dib);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 3);
        EXPECT_EQ(h.biHeight, 2);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, 24u);
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(h.biClrImportant, 0u);
        EXPECT_EQ(h.biXPelsPerMeter, 0);
        EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 40, dib.end()), expectedRows);
    }
}

// Every type, origin and padding: the header facts of the layout table and
// each DIB byte against the bitmap's pixel named by channel.
TEST(PackedDib, LayoutOfEveryPixelType) {
    struct Case {
        uint16_t type;
        uint16_t bitCount;
        uint32_t entries;
    };
    const Case cases[] = {{PX_BINARY, 1, 2},  {PX_GREY, 8, 256},  {PX_INDEXED, 8, 256},
                          {PX_RGB, 24, 0},   {PX_BGR, 24, 0},   {PX_RGBA, 32, 0},
                          {PX_ABGR, 32, 0},  {PX_BGRA, 32, 0},  {PX_ARGB, 32, 0}};
    // Widths below, at and past the four pixels the row shuffles take at once.
    for (const Case& c : cases)
        for (int w : {5, 6, 37})
            for (uint16_t align : {1, 4})
                for (bool bottomUp : {false, true}) {
                SCOPED_TRACE(zeltest::CaseName(c.type, w, 3, align, bottomUp));
                // The bits of a row rounded up to whole 32-bit words: 24 x 5 = 120 bits make 4
                // words or 16 bytes, and 1 x 37 bits make 2 words or 8 bytes.
                const size_t rowLength = (static_cast<size_t>(c.bitCount) * w + 31) / 32 * 4;
                Bitmap b = zeltest::RandomBitmap(c.type, w, 3, 7, align, bottomUp);
                const std::vector<uint8_t> dib = ToDib(b.get());
                const auto h = HeaderOf(dib);
                EXPECT_EQ(h.biBitCount, c.bitCount);
                EXPECT_EQ(h.biClrUsed, c.entries);
                EXPECT_EQ(h.biCompression, 0u);
                EXPECT_EQ(h.biSizeImage, rowLength * 3);
                ASSERT_EQ(dib.size(), 40 + 4 * c.entries + rowLength * 3);
                const uint8_t* rows = dib.data() + 40 + 4 * c.entries;
                for (int r = 0; r < 3; ++r) {
                    const int y = bottomUp ? r : 2 - r;  // bitmap row of DIB row r
                    const uint8_t* dibRow = rows + r * rowLength;
                    const uint8_t* row = b->Data + y * b->BytesPerLine;
                    // The types whose table entry names the bitmap's row bytes.
                    if (c.entries != 0 || c.type == PX_BGR) {
                        // With alignment 1 a bitmap row can be shorter than its DIB row, 5 bytes
                        // against 8 for grey at width 5. The remaining bytes must be zero and not
                        // the start of the bitmap's next row.
                        const size_t n = std::min<size_t>(rowLength, b->BytesPerLine);
                        EXPECT_EQ(0, std::memcmp(dibRow, row, n)) << "row " << r;
                        for (size_t i = n; i < rowLength; ++i) EXPECT_EQ(dibRow[i], 0) << "row " << r;
                        continue;
                    }
                    const Names nm = NamesOf(c.type);
                    const int step = c.bitCount / 8;
                    for (int x = 0; x < w; ++x) {
                        const uint8_t* s = zeltest::PixelAt(b.get(), x, y);
                        // Whatever order the source has, a DIB pixel is blue, green, red, followed
                        // by alpha when it takes 4 bytes.
                        const uint8_t* d = dibRow + x * step;
                        EXPECT_EQ(d[0], s[nm.blue]);
                        EXPECT_EQ(d[1], s[nm.green]);
                        EXPECT_EQ(d[2], s[nm.red]);
                        if (step == 4) {
                            EXPECT_EQ(d[3], s[nm.alpha]);
                        }
                    }
                    // 24-bit rows leave 2 bytes over at width 6 (18 of 20) and 1 at width 37 (111
                    // of 112). 32-bit rows fill their length, so the loop does not run for them.
                    for (size_t i = w * step; i < rowLength; ++i) EXPECT_EQ(dibRow[i], 0) << "padding of row " << r;
                }
            }
}

TEST(PackedDib, BottomUpBgraRowsAreTheBitmapsBytes) {
    // Six pixels of 4 bytes make 24, already a multiple of 4, and the rows run bottom-up. Nothing
    // has to be reordered or padded, so the whole buffer can be compared at once.
    Bitmap b = zeltest::RandomBitmap(PX_BGRA, 6, 4, 3, 4, true);
    const std::vector<uint8_t> dib = ToDib(b.get());
    EXPECT_EQ(HeaderOf(dib).biBitCount, 32);
    EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 40, dib.end()), zeltest::RawBytes(b.get()));
}

// A record whose rows are longer than DIB rows although it claims alignment
// 4 (a view of a wider buffer) is copied row by row, not as one block.
TEST(PackedDib, WiderStoredRowsAreNotCopiedInOnePiece) {
    Bitmap b = zeltest::RandomBitmap(PX_BGRA, 7, 3, 9, 4, true);
    // A copy of 60 bytes in one piece would begin the second DIB row at stored offset 20, the
    // sixth pixel of row 0, where it has to begin at offset 28.
    b->Width = 5;  // rows stay 28 bytes long; DIB rows are 20
    const std::vector<uint8_t> dib = ToDib(b.get());
    ASSERT_EQ(dib.size(), 40u + 60u);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(0, std::memcmp(dib.data() + 40 + r * 20, b->Data + r * 28, 20)) << "row " << r;
}

TEST(PackedDib, ColourTables) {
    // Clearing the pointer matters as much as freeing the map: null is what makes the writer
    // compute a table, and a stale pointer would be read as a map.
    auto withoutMap = [](Bitmap& b) {
        zelMemoryFree(b->ColorMap);
        b->ColorMap = nullptr;
    };
    // Entry i takes the 4 bytes from 40 + 4 x i, in the order blue, green, red, zero.
    auto table = [](const std::vector<uint8_t>& dib, uint32_t i) {
        return std::vector<uint8_t>(dib.begin() + 40 + 4 * i, dib.begin() + 44 + 4 * i);
    };
    {
        SCOPED_TRACE("binary without colour map: black, white");
        Bitmap b = zeltest::MakeBitmap(PX_BINARY, 9, 2);
        withoutMap(b);
        const auto dib = ToDib(b.get());
        EXPECT_EQ(table(dib, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
        EXPECT_EQ(table(dib, 1), (std::vector<uint8_t>{255, 255, 255, 0}));
    }
    {
        SCOPED_TRACE("grey of 256 levels without colour map: the ramp");
        Bitmap b = zeltest::MakeBitmap(PX_GREY, 2, 2);
        withoutMap(b);
        const auto dib = ToDib(b.get());
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(table(dib, i), (std::vector<uint8_t>{uint8_t(i), uint8_t(i), uint8_t(i), 0})) << i;
    }
    {
        SCOPED_TRACE("grey of 16 levels: i x 255 / 15");
        Bitmap b = zeltest::MakeBitmap(PX_GREY, 2, 2);
        withoutMap(b);
        // Without a map, entry i is i x 255 / (count - 1): 16 levels rise in steps of 17 and end
        // at 255. The table shrinks to 16 entries as well.
        b->ColorCount = 16;
        const auto dib = ToDib(b.get());
        EXPECT_EQ(HeaderOf(dib).biClrUsed, 16u);
        EXPECT_EQ(table(dib, 1), (std::vector<uint8_t>{17, 17, 17, 0}));
        EXPECT_EQ(table(dib, 15), (std::vector<uint8_t>{255, 255, 255, 0}));
    }
    {
        SCOPED_TRACE("indexed: blue, green, red of the colour map");
        Bitmap b = zeltest::MakeBitmap(PX_INDEXED, 2, 2);
        const auto dib = ToDib(b.get());
        for (uint32_t i : {0u, 77u, 255u})
            EXPECT_EQ(table(dib, i), (std::vector<uint8_t>{b->ColorMap[512 + i], b->ColorMap[256 + i], b->ColorMap[i], 0}));
    }
}

// Colour counts 0, 1 and 2 of grey and indexed bitmaps: the header always
// describes 8-bit rows truthfully.
TEST(PackedDib, FewColourCountsKeepEightBitRows) {
    struct Case {
        uint16_t type;
        int32_t count;
        uint32_t entries;
    };
    // Two colours would fit in one bit, but the stored rows hold one byte a pixel, so the header
    // has to stay at 8 bits. A count of 0 gives the full table of 256 entries.
    for (const Case c : {Case{PX_GREY, 2, 2}, Case{PX_INDEXED, 2, 2}, Case{PX_INDEXED, 0, 256}, Case{PX_GREY, 1, 1}}) {
        SCOPED_TRACE(std::string(zeltest::PixelTypeName(c.type)) + " count " + std::to_string(c.count));
        Bitmap b = zeltest::RandomBitmap(c.type, 5, 2, 4);
        b->ColorCount = c.count;
        // Without the map the single entry is computed. The ramp divides by count - 1, which is 0
        // here, so one level needs a rule of its own.
        if (c.count == 1) {
            zelMemoryFree(b->ColorMap);
            b->ColorMap = nullptr;
        }
        const auto dib = ToDib(b.get());
        const auto h = HeaderOf(dib);
        EXPECT_EQ(h.biBitCount, 8);
        EXPECT_EQ(h.biClrUsed, c.entries);
        ASSERT_EQ(dib.size(), 40 + 4 * c.entries + 8 * 2);
        // The bitmap is top-down, so its second stored row is the bottom one and comes first in
        // the DIB.
        EXPECT_EQ(0, std::memcmp(dib.data() + 40 + 4 * c.entries, b->Data + b->BytesPerLine, 5));
        if (c.count == 1) {
            EXPECT_EQ(dib[40], 0);  // a single entry is black
        }
    }
}

TEST(PackedDib, Refusals) {
    Block dib;
    Bitmap sixteen = Random16(PX_RGB, 3, 2, 1, false);
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(zelConvertBitmapIntoDIB(sixteen.get(), dib.out()), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(dib.get(), nullptr);
    EXPECT_EQ(zelConvertBitmapIntoDIB(nullptr, dib.out()), ZEL_ERR_UNUSABLE);
    Bitmap b = zeltest::MakeBitmap(PX_RGB, 3, 2);
    EXPECT_EQ(zelConvertBitmapIntoDIB(b.get(), nullptr), ZEL_ERR_UNUSABLE);
    b->PixelType = 8;  // not a pixel type
    EXPECT_EQ(zelConvertBitmapIntoDIB(b.get(), dib.out()), ZEL_ERR_UNUSABLE);
    // The valid type is put back so that the row length is the one thing wrong in the next call: 8
    // bytes where three RGB pixels need 9.
    b->PixelType = PX_RGB;
    b->BytesPerLine = 8;  // shorter than 3 pixels
    EXPECT_EQ(zelConvertBitmapIntoDIB(b.get(), dib.out()), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(dib.get(), nullptr);
}

TEST(PackedDib, BlockThatCannotBeAllocatedGives5) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 3, 2, 1);
    Block dib;
    // Armed after the bitmap is built, so that the failure strikes inside the conversion, and
    // turned off again before the last check.
    zelTestFailAllocation(1);
    EXPECT_EQ(zelConvertBitmapIntoDIB(b.get(), dib.out()), ZEL_ERR_MEMORY);
    zelTestFailAllocation(0);
    EXPECT_EQ(dib.get(), nullptr);
}

TEST(PackedDib, EmptyBitmapGivesHeaderOnly) {
    Bitmap b = zeltest::MakeBitmap(PX_BGR, 0, 0);
    // 24-bit rows have no colour table and there are no pixels, so the 40-byte header is all that
    // is left. ToDib also checks that this counts as success and not as a refusal.
    const auto dib = ToDib(b.get());
    ASSERT_EQ(dib.size(), 40u);
    EXPECT_EQ(HeaderOf(dib).biSizeImage, 0u);
}

}  // namespace

// Packed DIBs and DIB sections have the same bytes whatever the number of
// threads and wherever the bands are cut, for every type, origin and padding.
TEST(PackedDib, SameBytesForEveryThreadCount) {
    // Joins the section's pixels to the packed DIB so that one comparison covers both. They are
    // copied while the section still exists, because bits points into its memory.
    auto convert = [](BitmapRecord* b) {
        std::vector<uint8_t> packed = ToDib(b);
        HBITMAP raw = nullptr;
        uint8_t* bits = nullptr;
        EXPECT_EQ(zel::win::BitmapToDibSection(b, &raw, &bits), ZEL_OK);
        Object section(raw);
        const auto layout = zel::win::SectionLayoutOf(b);
        packed.insert(packed.end(), bits, bits + layout.rowLength * static_cast<size_t>(b->Height));
        return packed;
    };
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (bool bottomUp : {false, true}) {
            // Eleven rows divide evenly by neither 2 nor 3, so bands of unequal length occur, and
            // a one-bit row of 37 pixels ends inside a byte.
            SCOPED_TRACE(zeltest::CaseName(type, 37, 11, 1, bottomUp));
            Bitmap b = zeltest::RandomBitmap(type, 37, 11, 5, 1, bottomUp);
            std::vector<uint8_t> one;
            {
                // The single-threaded result is the reference. Its guard goes out of scope before
                // the one for the other thread counts is made, so the two do not overlap.
                zeltest::ThreadsGuard single(1, false);
                one = convert(b.get());
            }
            zeltest::ThreadsGuard guard;
            for (int threads : {2, 3, 0}) {
                zeltest::SetThreads(threads, true);
                EXPECT_EQ(convert(b.get()), one) << threads << " threads";
            }
        }
}
