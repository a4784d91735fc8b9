// SPDX-License-Identifier: MIT
// The packed-DIB reader: the bit counts and forms met in practice, round trips
// from the writer, and hostile headers that must fail without reading outside
// the block.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/guarded_memory.h"
#include "tests/win/win_support.h"
#include "win/dib_reader.h"
#include "zel.h"

namespace {

using namespace wintest;
using zeltest::Bitmap;

// Runs the handle entry point and passes its code back, so that tests of refusals can look at it.
// The checks here are EXPECT because gtest's fatal assertions work only in functions that return
// void.
Bitmap ReadBlock(const std::vector<uint8_t>& dib, uint16_t* code) {
    Block block(ToBlock(dib));
    // The address 1 is a marker: if a failing call left out alone, it would still be non-null and
    // the check below would report it. It must not reach the Bitmap wrapper, hence the null handed
    // over on failure.
    BitmapRecord* out = reinterpret_cast<BitmapRecord*>(1);
    *code = zelConvertDIBIntoBitmap(block.get(), &out);
    if (*code != ZEL_OK) {
        EXPECT_EQ(out, nullptr);
    }
    return Bitmap(*code == ZEL_OK ? out : nullptr);
}

Bitmap Read(const std::vector<uint8_t>& dib) {
    uint16_t code;
    Bitmap b = ReadBlock(dib, &code);
    EXPECT_EQ(code, ZEL_OK);
    return b;
}

// One colour table entry in DIB order, its fourth byte zero. The tests expect the reader to split
// such entries into three planes of 256 bytes: the red of entry i at ColorMap[i], its green at 256
// + i and its blue at 512 + i.
std::vector<uint8_t> Quad(uint8_t b, uint8_t g, uint8_t r) { return {b, g, r, 0}; }

TEST(DibReader, TwentyFourBitRowsStayInDibOrder) {
    DibSpec s;
    s.width = 2;
    s.height = 2;
    // Two 24-bit pixels take 6 bytes, padded to 8, so the second row starts at offset 8. The
    // comparisons below stop after 6 bytes and leave the padding out.
    s.rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    Bitmap b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_BGR);
    EXPECT_EQ(b->Origin, ZEL_ORIGIN_BOTTOM_UP);
    EXPECT_EQ(b->ColorCount, 0);
    EXPECT_EQ(0, std::memcmp(b->Data, s.rows.data(), 6));
    EXPECT_EQ(0, std::memcmp(b->Data + b->BytesPerLine, s.rows.data() + 8, 6));
}

TEST(DibReader, FourBitRowsUnpackNibbles) {
    DibSpec s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 4;
    for (uint8_t i = 0; i < 16; ++i) {
        // The factors 1, 2 and 3 give the channels of an entry different values, so swapped planes
        // would show: entry 5 is blue 5, green 10, red 15.
        const auto q = Quad(i, uint8_t(i * 2), uint8_t(i * 3));
        s.table.insert(s.table.end(), q.begin(), q.end());
    }
    // The high nibble is the left pixel: 0x12, 0x3F unpack to 1, 2, 3 and 0xAB, 0xC0 to 10, 11,
    // 12. Three pixels use 12 bits, which a DIB row rounds up to 32.
    s.rows = {0x12, 0x3F, 0, 0, 0xAB, 0xC0, 0, 0};  // rows of 4 bytes; the last low nibble unused
    Bitmap b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_INDEXED);
    EXPECT_EQ(b->ColorCount, 16);
    const uint8_t row0[3] = {1, 2, 3}, row1[3] = {10, 11, 12};
    EXPECT_EQ(0, std::memcmp(b->Data, row0, 3));
    EXPECT_EQ(0, std::memcmp(b->Data + b->BytesPerLine, row1, 3));
    EXPECT_EQ(b->ColorMap[5], 15);        // red of entry 5
    EXPECT_EQ(b->ColorMap[256 + 5], 10);  // green
    EXPECT_EQ(b->ColorMap[512 + 5], 5);   // blue
}

TEST(DibReader, EightBitWithShortTable) {
    DibSpec s;
    s.width = 4;
    s.height = 1;
    s.bitCount = 8;
    // A nonzero clrUsed sets the table's length in place of the 256 entries that 8 bits imply, so
    // the pixels start at 40 + 2 x 4 = 48. The bitmap still reports 256 colours.
    s.clrUsed = 2;
    s.table = {10, 20, 30, 0, 40, 50, 60, 0};
    s.rows = {1, 0, 1, 1};
    const auto dib = BuildDib(s);
    ASSERT_EQ(dib.size(), 48u + 4u);  // pixels 48 bytes after the header's start
    Bitmap b = Read(dib);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_INDEXED);
    EXPECT_EQ(b->ColorCount, 256);
    EXPECT_EQ(0, std::memcmp(b->Data, s.rows.data(), 4));
    EXPECT_EQ(b->ColorMap[1], 60);
    EXPECT_EQ(b->ColorMap[512 + 0], 10);
    for (int i = 2; i < 256; ++i)  // entries past the table are zero
        ASSERT_TRUE(b->ColorMap[i] == 0 && b->ColorMap[256 + i] == 0 && b->ColorMap[512 + i] == 0) << i;
}

TEST(DibReader, TableLongerThanTheColourMap) {
    DibSpec s;
    s.width = 1;
    s.height = 1;
    s.bitCount = 8;
    s.clrUsed = 300;
    for (int i = 0; i < 300; ++i) {
        const auto q = Quad(uint8_t(i), 0, uint8_t(255 - i % 256));
        s.table.insert(s.table.end(), q.begin(), q.end());
    }
    // The row lies at 40 + 300 x 4 = 1240. A reader that skipped just 256 entries would take the
    // blue byte of entry 256, uint8_t(256) = 0, for the pixel and not find 200.
    s.rows = {200, 0, 0, 0};
    Bitmap b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Data[0], 200);  // pixels found after all 300 entries
    // Entry 255 is the last that fits. Storing the 44 after it would spill red into the green
    // plane, green into blue, and blue past the 768 bytes of the map.
    EXPECT_EQ(b->ColorMap[512 + 255], 255);
}

TEST(DibReader, SixteenBitWords) {
    struct Case {
        const char* name;
        uint32_t compression;
        // In the order red, green, blue. Empty for compression 0, where the word is read as 5-5-5.
        std::vector<uint32_t> masks;
        uint16_t word;
        uint8_t blue, green, red;
    };
    // A channel is scaled as value x 255 / maximum, rounded down: 16 of 31 gives 131, 1 of 31
    // gives 8, 32 of 63 gives 129. Widening by repeating the high bits would give 132 and 130
    // instead, so these cases pin the method. The word 0x0400 appears twice: it is red 1 as 5-5-5
    // but green 32 under the 5-6-5 masks.
    const Case cases[] = {
        {"555 white", 0, {}, 0x7FFF, 255, 255, 255},
        {"555 blue 16", 0, {}, 0x0010, 131, 0, 0},
        {"555 red 1", 0, {}, 0x0400, 0, 0, 8},
        {"565 red", 3, {0xF800, 0x07E0, 0x001F}, 0xF800, 0, 0, 255},
        {"565 green 32 of 63", 3, {0xF800, 0x07E0, 0x001F}, 0x0400, 0, 129, 0},
        {"565 white", 3, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 255, 255, 255},
        {"555 as bit fields", 3, {0x7C00, 0x03E0, 0x001F}, 0x7FFF, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibSpec s;
        s.bitCount = 16;
        s.compression = c.compression;
        s.masks = c.masks;
        // The word is stored low byte first; the two zeros pad the single 2-byte pixel to a 4-byte
        // row.
        s.rows = {uint8_t(c.word), uint8_t(c.word >> 8), 0, 0};
        Bitmap b = Read(BuildDib(s));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->PixelType, PX_BGR);
        EXPECT_EQ(b->Data[0], c.blue);
        EXPECT_EQ(b->Data[1], c.green);
        EXPECT_EQ(b->Data[2], c.red);
    }
}

TEST(DibReader, ThirtyTwoBitKeepsAlpha) {
    DibSpec s;
    s.width = 2;
    s.bitCount = 32;
    // With compression 0 the fourth byte of a pixel is carried over as alpha, so 4 and 8 must come
    // back and not 0 or 255.
    s.rows = {1, 2, 3, 4, 5, 6, 7, 8};
    Bitmap b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_BGRA);
    EXPECT_EQ(0, std::memcmp(b->Data, s.rows.data(), 8));

    // Bit fields: 8-8-8 masks keep the free top byte as alpha; masks that
    // cover the top byte leave alpha opaque.
    s.compression = 3;
    // These masks name the places BGRA already uses, blue in byte 0, green in byte 1 and red in
    // byte 2, so the result must equal the one without masks.
    s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(0, std::memcmp(b->Data, s.rows.data(), 8));
    s.masks = {0x000000FF, 0x0000FF00, 0xFF000000};  // red low, blue high
    b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    // The pixel 1, 2, 3, 4 has its red in byte 0 and its blue in byte 3, so it becomes 4, 2, 1.
    // Its byte 2, the value 3, lies under no mask and is dropped.
    const uint8_t swapped[8] = {4, 2, 1, 255, 8, 6, 5, 255};
    EXPECT_EQ(0, std::memcmp(b->Data, swapped, 8));
}

TEST(DibReader, TopDownRowsArePutBottomUp) {
    DibSpec s;
    s.width = 1;
    s.height = -3;  // first row stored is the top row
    s.bitCount = 24;
    // Rows of 3 pixel bytes and 1 of padding, numbered from the top. Storing them bottom-up turns
    // the order into 3, 2, 1, and the height comes back positive.
    s.rows = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
    Bitmap b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Height, 3);
    EXPECT_EQ(b->Origin, ZEL_ORIGIN_BOTTOM_UP);
    EXPECT_EQ(b->Data[0], 3);  // stored row 0 is the bottom row
    EXPECT_EQ(b->Data[2 * b->BytesPerLine], 1);
}

TEST(DibReader, OneBitTableBecomesTheColourMap) {
    DibSpec s;
    s.width = 9;
    s.bitCount = 1;
    s.table = {255, 255, 255, 0, 0, 0, 0, 0};  // white, black
    // Nine pixels need two bytes, and in the second just the top bit is a pixel. The bits must
    // arrive without inversion although the table lists white first: the colour map carries that
    // order, not the pixels.
    s.rows = {0xA5, 0x80, 0, 0};
    Bitmap b = Read(BuildDib(s));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_BINARY);
    EXPECT_EQ(b->ColorCount, 2);
    EXPECT_EQ(b->Data[0], 0xA5);
    EXPECT_EQ(b->Data[1], 0x80);
    EXPECT_EQ(b->ColorMap[0], 255);
    EXPECT_EQ(b->ColorMap[1], 0);
}

TEST(DibReader, BitCountsWithoutRowsGiveZeroPixels) {
    struct Case {
        uint16_t bits;
        uint32_t clrUsed;
        uint16_t type;
        int32_t count;
    };
    // Up to 8 bits, a header that declares no colours gives a grey bitmap of 2^bits levels, 4 for
    // 2 bits and 128 for 7, while declared colours make it indexed. At 12 bits the type is BGR
    // with no colour count.
    for (const Case c : {Case{2, 0, PX_GREY, 4}, Case{2, 4, PX_INDEXED, 4}, Case{7, 0, PX_GREY, 128},
                         Case{12, 0, PX_BGR, 0}}) {
        SCOPED_TRACE(c.bits);
        DibSpec s;
        s.width = 5;
        s.height = 2;
        s.bitCount = c.bits;
        s.clrUsed = c.clrUsed;
        s.table.assign(4 * c.clrUsed, 0x77);
        // Rows and table hold nonzero filler, so zero pixels show that neither was copied. Five
        // pixels of 7 bits are 35 bits, which round up to 8 bytes a row.
        s.rows.assign(2 * ((c.bits * 5 + 31) / 32) * 4, 0xEE);
        Bitmap b = Read(BuildDib(s));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->PixelType, c.type);
        EXPECT_EQ(b->ColorCount, c.count);
        for (uint8_t v : zeltest::PixelBytes(b.get())) ASSERT_EQ(v, 0);
    }
}

// Headers a hostile or broken producer may send: every one is refused with 50
// and nothing outside the block is read (the sanitizer build checks that).
TEST(DibReader, HostileHeadersAreRefused) {
    // A DIB whose parts agree: 40 bytes of header, 1024 of table and two rows of 4, 1072 in all. A
    // refusal therefore comes from what the case changes.
    auto base = [] {
        DibSpec s;
        s.width = 4;
        s.height = 2;
        s.bitCount = 8;
        s.table.assign(256 * 4, 0);
        s.rows.assign(8, 0);
        return s;
    };
    struct Case {
        const char* name;
        std::function<void(DibSpec&)> change;
        size_t cut;  // bytes taken off the end of the block
    };
    // INT32_MIN has no positive counterpart, so negating it for the row count would overflow. The
    // cut of 1 leaves 1071 of 1072 bytes; the cut of 600, with the rows gone, leaves 106 of 256
    // table entries. The sizes that wrap add up to exactly 2^64 + 40, which 64-bit arithmetic
    // turns into 40, a size that would seem to fit the block. The cut-off masks leave a bare
    // 40-byte header although compression 3 calls for three masks after it.
    const Case cases[] = {
        {"core header", [](DibSpec& s) { s.size = 12; }, 0},
        {"V5 header", [](DibSpec& s) { s.size = 124; }, 0},
        {"negative width", [](DibSpec& s) { s.width = -4; }, 0},
        {"most negative height", [](DibSpec& s) { s.height = INT32_MIN; }, 0},
        {"bit count 0", [](DibSpec& s) { s.bitCount = 0; }, 0},
        {"bit count 33", [](DibSpec& s) { s.bitCount = 33; }, 0},
        {"run-length 8", [](DibSpec& s) { s.compression = 1; }, 0},
        {"run-length 4", [](DibSpec& s) { s.compression = 2; s.bitCount = 4; s.table.resize(64); }, 0},
        {"JPEG rows", [](DibSpec& s) { s.compression = 4; }, 0},
        {"bit fields on 8 bits", [](DibSpec& s) { s.compression = 3; }, 0},
        {"colour count beyond the block", [](DibSpec& s) { s.clrUsed = 0xFFFFFFFF; }, 0},
        {"last row cut short", [](DibSpec&) {}, 1},
        {"table cut short", [](DibSpec& s) { s.rows.clear(); }, 600},
        {"width x height overflow", [](DibSpec& s) { s.width = INT32_MAX; s.height = INT32_MAX; }, 0},
        {"huge top-down", [](DibSpec& s) { s.width = 1 << 20; s.height = -(1 << 20); }, 0},
        // Table and rows that only sum past 2^64: (2^33 - 4) x (2^31 - 1) + 4 x (2^32 - 1) + 40.
        {"sizes that wrap when added", [](DibSpec& s) { s.width = INT32_MAX; s.height = -INT32_MAX; s.bitCount = 32; s.clrUsed = 0xFFFFFFFF; }, 0},
        {"masks cut off", [](DibSpec& s) { s.bitCount = 16; s.compression = 3; s.table.clear(); s.rows.clear(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibSpec s = base();
        c.change(s);
        std::vector<uint8_t> dib = BuildDib(s);
        // The minimum keeps the unsigned subtraction from wrapping to a huge size if a cut were
        // longer than the block.
        dib.resize(dib.size() - std::min(c.cut, dib.size()));
        uint16_t code;
        Bitmap b = ReadBlock(dib, &code);
        EXPECT_EQ(code, ZEL_ERR_UNUSABLE);
    }
    // Blocks shorter than a header.
    for (size_t n : {0u, 3u, 4u, 39u}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> dib = BuildDib(base());
        // 0 and 3 bytes cannot hold the 4-byte size field, 4 bytes hold it and nothing more, and
        // 39 is one short of the header. The block's size has to be checked before a field is
        // read.
        dib.resize(n);
        uint16_t code;
        Bitmap b = ReadBlock(dib, &code);
        EXPECT_EQ(code, ZEL_ERR_UNUSABLE);
    }
}

TEST(DibReader, BarePointerRefusesSizesBeyondTheLimit) {
    DibSpec s;
    // The rows come to 65536 x 3 x 65536 = 3 x 2^32 bytes, which is 0 in 32-bit arithmetic. The
    // limit catches this when the product is formed in a wider type.
    s.width = 1 << 16;
    s.height = 1 << 16;
    s.bitCount = 24;  // 12 GiB of rows declared by a 40-byte header
    const std::vector<uint8_t> dib = BuildDib(s);
    BitmapRecord* out = nullptr;
    EXPECT_EQ(zelConvertDIBMemoryIntoBitmap(dib.data(), &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(zelConvertDIBMemoryIntoBitmap(nullptr, &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zelConvertDIBMemoryIntoBitmap(dib.data(), nullptr), ZEL_ERR_UNUSABLE);
}

// A bare pointer comes without a size: headers that declare more than the
// memory really holds (within the 2 GiB cap) are refused, not read past the
// end. Each DIB sits at the very end of readable memory, so a read beyond it
// faults, and in a global block of its exact size reached through its locked
// pointer; whole DIBs placed the same way still read right.
TEST(DibReader, BarePointerReadsOnlyTheMemoryThatIsThere) {
    // Puts a header with the given claims in front of zeros, 4096 bytes altogether. The claims and
    // the real size are independent, which is the point of the cases below.
    auto header = [](int32_t w, int32_t h, uint16_t bits, uint32_t clrUsed) {
        DibSpec s;
        s.width = w;
        s.height = h;
        s.bitCount = bits;
        s.clrUsed = clrUsed;
        std::vector<uint8_t> dib = BuildDib(s);
        dib.resize(4096);
        return dib;
    };
    // These claims stay under the 2 GiB cap, so the cap alone does not refuse them: 305402420
    // entries take 1221609680 bytes, 2^28 entries 1 GiB and the wide rows 256 MiB. The closest one
    // is 40 rows of 120 bytes, which with the header need 4840 bytes where 4096 exist.
    const struct {
        const char* name;
        std::vector<uint8_t> dib;
    } refused[] = {
        {"8-bit table of 305402420 entries", header(4, 4, 8, 305402420)},
        {"4-bit table of 2^28 entries", header(4, 4, 4, 1u << 28)},
        {"8-bit width 0x10000000", header(0x10000000, 1, 8, 0)},
        {"4-bit width 0x10000000", header(0x10000000, 2, 4, 16)},
        {"24-bit rows past the end", header(40, 40, 24, 0)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        zeltest::GuardedBytes guarded(c.dib.data(), c.dib.size());
        ASSERT_NE(guarded.data(), nullptr);
        BitmapRecord* out = reinterpret_cast<BitmapRecord*>(1);
        EXPECT_EQ(zelConvertDIBMemoryIntoBitmap(guarded.data(), &out), ZEL_ERR_UNUSABLE);
        EXPECT_EQ(out, nullptr);
        Block block(ToBlock(c.dib));
        const void* locked = zel::platform::LockBlock(block.get());
        ASSERT_NE(locked, nullptr);
        // out is already null from the call above, so this second route checks the code alone.
        EXPECT_EQ(zelConvertDIBMemoryIntoBitmap(locked, &out), ZEL_ERR_UNUSABLE);
        zel::platform::UnlockBlock(block.get());
    }

    // An 8-bit DIB with 300 table entries and its rows after them, placed last
    // in its memory: the whole table is skipped and the rows are read.
    DibSpec s;
    s.width = 5;
    s.height = 3;
    s.bitCount = 8;
    s.clrUsed = 300;
    for (int i = 0; i < 300; ++i) {
        const auto q = Quad(uint8_t(i), uint8_t(i / 2), uint8_t(255 - i % 256));
        s.table.insert(s.table.end(), q.begin(), q.end());
    }
    // Three rows of 5 pixels and 3 padding bytes, with values 1, 8, 15 up to 162 that do not
    // repeat, so a shifted read shows. The whole DIB is 40 + 1200 + 24 = 1264 bytes.
    for (int i = 0; i < 24; ++i) s.rows.push_back(static_cast<uint8_t>(7 * i + 1));
    const std::vector<uint8_t> dib = BuildDib(s);
    uint16_t code;
    // The handle path, which can ask for the block's size, supplies the result that the bare
    // pointer has to match.
    Bitmap expected = ReadBlock(dib, &code);
    ASSERT_EQ(code, ZEL_OK);
    zeltest::GuardedBytes guarded(dib.data(), dib.size());
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelConvertDIBMemoryIntoBitmap(guarded.data(), &raw), ZEL_OK);
    Bitmap got(raw);
    ASSERT_EQ(got->Width, 5);
    ASSERT_EQ(got->Height, 3);
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(0, std::memcmp(got->Data + y * got->BytesPerLine, expected->Data + y * expected->BytesPerLine, 5));
    EXPECT_EQ(0, std::memcmp(got->ColorMap, expected->ColorMap, ZEL_COLORMAP_BYTES));
    // A fixed value as well, since the two paths would also agree if both misplaced the rows in
    // the same way.
    EXPECT_EQ(got->Data[0], 1);
    // One byte short of its rows, the same DIB is refused.
    zeltest::GuardedBytes cut(dib.data(), dib.size() - 1);
    raw = nullptr;
    EXPECT_EQ(zelConvertDIBMemoryIntoBitmap(cut.data(), &raw), ZEL_ERR_UNUSABLE);
}

// A width or height of 0 is an empty bitmap of the type the bit count gives,
// through the handle and the bare pointer alike.
TEST(DibReader, EmptyDibsReadAsEmptyBitmaps) {
    const struct {
        int32_t width, height;
        uint16_t bits;
        uint16_t type;
    } cases[] = {
        {0, 3, 24, PX_BGR}, {5, 0, 24, PX_BGR}, {0, 0, 32, PX_BGRA},
        {0, 2, 8, PX_INDEXED}, {3, 0, 1, PX_BINARY}, {0, -4, 4, PX_INDEXED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bits << " bits");
        DibSpec s;
        s.width = c.width;
        s.height = c.height;
        s.bitCount = c.bits;
        // 4u << bits is 4 bytes for each of 2^bits entries: 8 bytes at 1 bit, 64 at 4 and 1024 at
        // 8. The table is present although there are no rows.
        if (c.bits <= 8) s.table.assign(4u << c.bits, 0x40);
        const std::vector<uint8_t> dib = BuildDib(s);
        Bitmap viaBlock = Read(dib);
        ASSERT_TRUE(viaBlock);
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelConvertDIBMemoryIntoBitmap(dib.data(), &raw), ZEL_OK);
        Bitmap viaPointer(raw);
        for (const Bitmap* b : {&viaBlock, &viaPointer}) {
            EXPECT_EQ((*b)->PixelType, c.type);
            EXPECT_EQ((*b)->Width, c.width);
            // The dimension that is not zero is kept: 0 x 3 has height 3, and the top-down 0 x -4
            // reports 4.
            EXPECT_EQ((*b)->Height, c.height < 0 ? -c.height : c.height);
        }
    }
}

TEST(DibReader, HandlesThatAreNotBlocksGive50) {
    BitmapRecord* out = nullptr;
    EXPECT_EQ(zelConvertDIBIntoBitmap(nullptr, &out), ZEL_ERR_UNUSABLE);
    HGLOBAL freed = ToBlock({1, 2, 3});
    zel::platform::FreeBlock(freed);
    EXPECT_EQ(zelConvertDIBIntoBitmap(freed, &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(out, nullptr);
}

TEST(DibReader, EveryAllocationFailureGives5) {
    DibSpec s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 4;
    s.table.assign(64, 9);
    s.rows.assign(8, 0x12);
    Block block(ToBlock(BuildDib(s)));
    BitmapRecord* out = nullptr;
    // The argument 0 turns forced failures off for a clean run, whose count tells how many
    // allocations a conversion makes. The loop then fails them one after another, so giving up is
    // tried at each stage. The block is built beforehand and stays usable throughout.
    zelTestFailAllocation(0);
    ASSERT_EQ(zelConvertDIBIntoBitmap(block.get(), &out), ZEL_OK);
    const int64_t allocations = zelTestAllocationCount();
    zelFreeBitmap(out);
    ASSERT_GT(allocations, 0);
    for (int64_t n = 1; n <= allocations; ++n) {
        zelTestFailAllocation(n);
        // Set again in each round, because the round before has left a null that would hide a
        // missing reset.
        out = reinterpret_cast<BitmapRecord*>(1);
        EXPECT_EQ(zelConvertDIBIntoBitmap(block.get(), &out), ZEL_ERR_MEMORY) << n;
        EXPECT_EQ(out, nullptr);
    }
    zelTestFailAllocation(0);
}

// Bitmap -> packed DIB -> bitmap: every pixel keeps its colour (and alpha,
// index or bit), for every type, origin and padding.
TEST(DibReader, RoundTripThroughPackedDib) {
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (bool bottomUp : {false, true})
            for (int32_t w : {1, 7}) {
                SCOPED_TRACE(zeltest::CaseName(type, w, 3, 1, bottomUp));
                Bitmap src = zeltest::RandomBitmap(type, w, 3, 11, 1, bottomUp);
                Block dib;
                ASSERT_EQ(zelConvertBitmapIntoDIB(src.get(), dib.out()), ZEL_OK);
                BitmapRecord* raw = nullptr;
                ASSERT_EQ(zelConvertDIBIntoBitmap(dib.get(), &raw), ZEL_OK);
                Bitmap back(raw);
                EXPECT_EQ(back->Origin, ZEL_ORIGIN_BOTTOM_UP);
                ASSERT_EQ(back->Width, w);
                ASSERT_EQ(back->Height, 3);
                // A packed DIB does not tell grey from indexed, nor one channel order from
                // another, so the source types fold into four results.
                const uint16_t expected = type == PX_BINARY ? PX_BINARY
                                          : type == PX_GREY || type == PX_INDEXED ? PX_INDEXED
                                          : type == PX_RGB || type == PX_BGR ? PX_BGR
                                                                             : PX_BGRA;
                ASSERT_EQ(back->PixelType, expected);
                for (int32_t y = 0; y < 3; ++y) {
                    // The result's row 0 is the bottom one; in a top-down source of three rows
                    // that is row 2.
                    const int32_t sy = bottomUp ? y : 2 - y;  // source row of the result's stored row y
                    const uint8_t* srow = src->Data + sy * src->BytesPerLine;
                    const uint8_t* brow = back->Data + y * back->BytesPerLine;
                    for (int32_t x = 0; x < w; ++x) {
                        if (type == PX_BINARY) {
                            // The leftmost pixel is the top bit of its byte: x = 0 needs a shift
                            // of 7 and x = 7 a shift of 0.
                            ASSERT_EQ((srow[x / 8] >> (7 - x % 8)) & 1, (brow[x / 8] >> (7 - x % 8)) & 1);
                            continue;
                        }
                        if (expected == PX_INDEXED) {
                            ASSERT_EQ(srow[x], brow[x]);
                            continue;
                        }
                        const uint8_t* s = srow + x * src->BytesPerPixel;
                        const uint8_t* d = brow + x * back->BytesPerPixel;
                        // Byte positions of the channels in a source pixel, with -1 for a type
                        // that has no alpha. The result is checked in the fixed order blue, green,
                        // red, alpha.
                        int r, g, b, a = -1;
                        switch (type) {
                            case PX_RGB: r = 0, g = 1, b = 2; break;
                            case PX_RGBA: r = 0, g = 1, b = 2, a = 3; break;
                            case PX_BGR: r = 2, g = 1, b = 0; break;
                            case PX_BGRA: r = 2, g = 1, b = 0, a = 3; break;
                            case PX_ABGR: r = 3, g = 2, b = 1, a = 0; break;
                            default: r = 1, g = 2, b = 3, a = 0; break;  // PX_ARGB
                        }
                        ASSERT_EQ(d[0], s[b]);
                        ASSERT_EQ(d[1], s[g]);
                        ASSERT_EQ(d[2], s[r]);
                        if (a >= 0) {
                            ASSERT_EQ(d[3], s[a]);
                        }
                    }
                }
                if (expected == PX_INDEXED) {
                    // Equal indices say nothing about colours, so the map is compared too: all
                    // three planes for indexed, the red plane for grey.
                    if (type == PX_INDEXED) {
                        EXPECT_EQ(0, std::memcmp(back->ColorMap, src->ColorMap, 768));
                    } else {
                        for (int i = 0; i < 256; ++i) ASSERT_EQ(back->ColorMap[i], src->ColorMap[i]);
                    }
                }
            }
}

}  // namespace
