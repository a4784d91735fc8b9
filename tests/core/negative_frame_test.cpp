// SPDX-License-Identifier: MIT
// zelNegative and the operation frame around it: in place, into a fresh
// destination, and the frame's failure table.
#include <cstring>

#include "support/bitmaps.h"

using zeltest::Bitmap;

namespace {

struct Shape {
    int32_t width, height;
    uint16_t align;
    bool bottomUp;
};
// Thirteen RGB pixels take 39 bytes, so row alignment 4 leaves one padding byte where alignment 1
// leaves none. In a one-bit bitmap 13 pixels end inside the second byte, while 16 fill two bytes
// exactly.
const Shape kShapes[] = {{13, 5, 1, false}, {13, 5, 4, true}, {1, 1, 1, false}, {16, 3, 8, true}};

TEST(Negative, TwiceRestoresEveryTypeInPlaceAndIntoADestination) {
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(zeltest::CaseName(type, s.width, s.height, s.align, s.bottomUp));
            Bitmap b = zeltest::RandomBitmap(type, s.width, s.height, 7, s.align, s.bottomUp);
            const auto raw = zeltest::RawBytes(b.get());
            const auto map = zeltest::ColorMapBytes(b.get());
            // The raw buffer, padding included, and the colour map are compared after two calls in
            // place, so a byte changed by only one of the calls shows. It also leaves b as it was,
            // which the destination check below relies on.
            ASSERT_EQ(zelNegative(b.get(), nullptr), 0);
            ASSERT_EQ(zelNegative(b.get(), nullptr), 0);
            EXPECT_EQ(zeltest::RawBytes(b.get()), raw);
            EXPECT_EQ(zeltest::ColorMapBytes(b.get()), map);
            BitmapRecord* once = nullptr;
            ASSERT_EQ(zelNegative(b.get(), &once), 0);
            // The call hands over a newly allocated record, so each result goes into an owning
            // Bitmap at once and is released even when a later assertion leaves the test. The
            // second negation reads the first destination, which must therefore be a complete,
            // usable record itself.
            Bitmap d1(once);
            BitmapRecord* twice = nullptr;
            ASSERT_EQ(zelNegative(d1.get(), &twice), 0);
            Bitmap d2(twice);
            EXPECT_TRUE(zeltest::SameImage(d2.get(), b.get()));
        }
}

// Expected negative of one pixel of each byte type.
TEST(Negative, InvertsColourBytesAndKeepsAlpha) {
    // The bytes stand in memory order. Alpha comes last in RGBA and BGRA and first in ARGB and
    // ABGR; its value 40 has to stay 40, where an inverted one would read 215.
    struct Case {
        uint16_t type;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {PX_RGB, {0, 100, 255}, {255, 155, 0}},       {PX_BGR, {1, 2, 3}, {254, 253, 252}},
        {PX_RGBA, {10, 20, 30, 40}, {245, 235, 225, 40}}, {PX_BGRA, {10, 20, 30, 40}, {245, 235, 225, 40}},
        {PX_ARGB, {40, 10, 20, 30}, {40, 245, 235, 225}}, {PX_ABGR, {40, 10, 20, 30}, {40, 245, 235, 225}},
        {PX_GREY, {3}, {252}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zeltest::PixelTypeName(c.type));
        // Three RGB pixels are 9 bytes in a row aligned to 4, so the second row does not follow
        // the first directly. PixelAt is used for both writing and reading to step over the
        // padding.
        Bitmap b = zeltest::MakeBitmap(c.type, 3, 2, 4);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) std::memcpy(zeltest::PixelAt(b.get(), x, y), c.in.data(), c.in.size());
        ASSERT_EQ(zelNegative(b.get(), nullptr), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(std::vector<uint8_t>(zeltest::PixelAt(b.get(), x, y), zeltest::PixelAt(b.get(), x, y) + c.in.size()), c.out);
    }
}

// The mirror depends on the colour count and not on the byte range: level 3 becomes 12 with 16
// levels and 252 with 256. With 2 levels, 0 and 1 trade places.
TEST(Negative, GreyLevelsMapToTheirMirrorLevel) {
    for (int levels : {16, 256, 2}) {
        // One row as wide as the number of levels holds each level once, so Data can be indexed by
        // the level itself.
        Bitmap b = zeltest::MakeBitmap(PX_GREY, levels, 1);
        b->ColorCount = levels;
        for (int v = 0; v < levels; ++v) b->Data[v] = static_cast<uint8_t>(v);
        ASSERT_EQ(zelNegative(b.get(), nullptr), 0);
        for (int v = 0; v < levels; ++v) EXPECT_EQ(b->Data[v], levels - 1 - v) << levels << " levels, level " << v;
    }
}

// Counts 2 and 256 are honoured as level counts in the test above; these four are not, and the
// mapping falls back to 255 - v. Taken literally, a count of 1 would give 0 - v and a count of 300
// would give 299 - v, which does not fit a byte for small v.
TEST(Negative, GreyColourCountOutsideTheLevelRangeIsMappedAs256Levels) {
    for (int count : {0, 1, 300, -5}) {
        Bitmap b = zeltest::MakeBitmap(PX_GREY, 4, 1);
        b->ColorCount = count;
        const uint8_t in[4] = {0, 1, 128, 255};
        std::memcpy(b->Data, in, 4);
        ASSERT_EQ(zelNegative(b.get(), nullptr), 0);
        EXPECT_EQ(b->Data[0], 255);
        EXPECT_EQ(b->Data[1], 254);
        EXPECT_EQ(b->Data[2], 127);
        EXPECT_EQ(b->Data[3], 0);
    }
}

// The pixels of an indexed bitmap are positions in the colour map, so the negative is made in the
// map alone. Changing the indices as well would select other entries.
TEST(Negative, IndexedChangesOnlyEntriesBelowTheColourCountAndNoIndex) {
    Bitmap b = zeltest::RandomBitmap(PX_INDEXED, 9, 4, 3, 4);
    b->ColorCount = 10;
    // The map has four blocks of 256 bytes, and the negative concerns the first three. The last
    // gets a known pattern, so that a write into it is noticed.
    for (int i = 768; i < 1024; ++i) b->ColorMap[i] = static_cast<uint8_t>(i);
    const auto raw = zeltest::RawBytes(b.get());
    const auto map = zeltest::ColorMapBytes(b.get());
    ASSERT_EQ(zelNegative(b.get(), nullptr), 0);
    EXPECT_EQ(zeltest::RawBytes(b.get()), raw);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i) {
            // The components lie in separate blocks, not interleaved: with a count of 10, the
            // bytes 0 to 9, 256 to 265 and 512 to 521 are inverted, and the rest of each block
            // stays.
            const int at = 256 * k + i;
            EXPECT_EQ(b->ColorMap[at], i < 10 ? 255 - map[at] : map[at]) << at;
        }
    for (int i = 768; i < 1024; ++i) EXPECT_EQ(b->ColorMap[i], map[i]);
}

TEST(Negative, BinaryFlipsTheBitsOfTheImageOnly) {
    Bitmap b = zeltest::RandomBitmap(PX_BINARY, 11, 3, 5, 4);
    const auto raw = zeltest::RawBytes(b.get());
    const auto map = zeltest::ColorMapBytes(b.get());
    ASSERT_EQ(zelNegative(b.get(), nullptr), 0);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < b->BytesPerLine; ++i) {
            // Pixels start at the highest bit, so the last three are the top bits of the second
            // byte. Its low five bits and the padding bytes must keep whatever the random fill put
            // there.
            const uint8_t mask = i == 0 ? 0xFF : i == 1 ? 0xE0 : 0x00;  // 11 pixels: 8 + 3 bits
            EXPECT_EQ(b->Data[y * b->BytesPerLine + i], raw[y * b->BytesPerLine + i] ^ mask) << y << "," << i;
        }
    // The map must stay as it is: inverting its two colours along with the bits would cancel the
    // negative.
    EXPECT_EQ(zeltest::ColorMapBytes(b.get()), map);
}

TEST(Negative, DestinationLeavesTheSourceAndCarriesItsProperties) {
    for (uint16_t type : zeltest::kAllPixelTypes) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap b = zeltest::RandomBitmap(type, 10, 4, 11, 4, true);
        if (type == PX_INDEXED) b->ColorCount = 77;
        if (type == PX_GREY) {
            b->ColorCount = 100;
            // Levels are brought below the count of 100, so that v maps to 99 - v and a second
            // negation returns v. A pixel above 99 would have no mirror level.
            for (int i = 0; i < b->BytesPerLine * b->Height; ++i) b->Data[i] %= 100;
        }
        b->TransparentColorIndex = 6;
        const char blob[] = "attached";
        ASSERT_EQ(zelAttachData(b.get(), 1, blob, sizeof blob), 0);
        // Slots 1 and 3 are filled with different sizes and slot 2 is left empty, so a copy that
        // mixes up the slots or invents one is caught.
        ASSERT_EQ(zelAttachData(b.get(), 3, blob, 4), 0);
        const Bitmap before = zeltest::Clone(b.get());
        BitmapRecord* out = reinterpret_cast<BitmapRecord*>(0x1);  // overwritten, not released
        ASSERT_EQ(zelNegative(b.get(), &out), 0);
        Bitmap d(out);
        EXPECT_TRUE(zeltest::SameImage(b.get(), before.get()));
        EXPECT_EQ(zeltest::RawBytes(b.get()), zeltest::RawBytes(before.get()));
        EXPECT_EQ(d->Width, 10);
        EXPECT_EQ(d->Height, 4);
        EXPECT_EQ(d->PixelType, type);
        EXPECT_EQ(d->Origin, ZEL_ORIGIN_BOTTOM_UP);
        EXPECT_EQ(d->ColorCount, b->ColorCount);
        EXPECT_EQ(d->TransparentColorIndex, 6);
        ASSERT_NE(d->Attached1, nullptr);
        ASSERT_NE(d->Attached3, nullptr);
        EXPECT_EQ(d->Attached2, nullptr);
        // The attachment is a copy in its own block. Sharing the pointer would leave two records
        // owning the same memory when both are released.
        EXPECT_NE(d->Attached1, b->Attached1);
        EXPECT_EQ(zelAttachedDataSize(d->Attached1), sizeof blob);
        // The contents start 8 bytes after the attached pointer. The size of blob is 9, as it
        // counts the terminating zero.
        EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(d->Attached1) + 8, blob, sizeof blob), 0);
        EXPECT_EQ(zelAttachedDataSize(d->Attached3), 4u);
        EXPECT_NE(d->Data, b->Data);
        // The destination is the negative: negating it in place gives the source.
        ASSERT_EQ(zelNegative(d.get(), nullptr), 0);
        EXPECT_TRUE(zeltest::SameImage(d.get(), b.get()));
    }
}

// A destination pointer that already holds the source selects the in-place path, as a null
// destination does. The same variable holding another value is simply overwritten with a new
// record.
TEST(Frame, DestinationHoldingTheSourceWorksInPlaceWithoutAllocating) {
    Bitmap b = zeltest::RandomBitmap(PX_BGRA, 8, 8, 2);
    const auto raw = zeltest::RawBytes(b.get());
    BitmapRecord* same = b.get();
    // Zero makes no allocation fail and starts the count again, so the allocations made for the
    // test bitmap are not counted.
    zelTestFailAllocation(0);
    ASSERT_EQ(zelNegative(b.get(), &same), 0);
    EXPECT_EQ(zelTestAllocationCount(), 0);
    EXPECT_EQ(same, b.get());
    // The first byte of a BGRA pixel is blue, so it must be inverted; a call that returned success
    // without working would fail here.
    EXPECT_EQ(b->Data[0], 255 - raw[0]);
}

TEST(Frame, SixteenBitSourcesAndUnusableRecordsAre50WithNothingTouched) {
    Bitmap wide(zelAllockBitmapEx(PX_RGB, 4, 4, 1, 16));
    ASSERT_TRUE(wide);
    zeltest::FillRandom(wide.get(), 4);
    const auto raw = zeltest::RawBytes(wide.get());
    // The address is only compared, never read through. A refusal has to come before the
    // destination is written, unlike a failed allocation, which sets it to null.
    BitmapRecord* sentinel = reinterpret_cast<BitmapRecord*>(0x1234);
    BitmapRecord* out = sentinel;
    zelTestFailAllocation(0);
    EXPECT_EQ(zelNegative(wide.get(), &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(zelTestAllocationCount(), 0);
    EXPECT_EQ(zeltest::RawBytes(wide.get()), raw);
    EXPECT_EQ(zelNegative(wide.get(), nullptr), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zeltest::RawBytes(wide.get()), raw);
    EXPECT_EQ(zelNegative(nullptr, nullptr), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zelNegative(nullptr, &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(out, sentinel);
    Bitmap indexed = zeltest::RandomBitmap(PX_INDEXED, 4, 4, 1);
    // Each component block of the map has 256 entries; with 300, the first block's loop would run
    // on into the second.
    indexed->ColorCount = 300;  // would run past the colour map
    const auto map = zeltest::ColorMapBytes(indexed.get());
    EXPECT_EQ(zelNegative(indexed.get(), nullptr), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zeltest::ColorMapBytes(indexed.get()), map);
}

TEST(Frame, FailedAllocationsGiveFiveOrOneWithTheSourceUnchanged) {
    for (uint16_t type : {PX_BINARY, PX_GREY, PX_RGBA}) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap b = zeltest::RandomBitmap(type, 6, 5, 9, 4);
        ASSERT_EQ(zelAttachData(b.get(), 2, "xy", 2), 0);
        const Bitmap before = zeltest::Clone(b.get());
        // Makes the first allocation fail, then the second, and so on until the call gets through.
        // If a call needs four allocations, n = 1 to 4 each give an error and n = 5 succeeds.
        for (int64_t n = 1;; ++n) {
            // A value that is neither null nor a record, so the null expected after a failure must
            // have been written by the call.
            BitmapRecord* out = reinterpret_cast<BitmapRecord*>(0x1);
            zelTestFailAllocation(n);
            const uint16_t code = zelNegative(b.get(), &out);
            // The count is read before the hook is reset, since resetting starts it again. The
            // hook is then off before the checks, which may allocate themselves.
            const int64_t count = zelTestAllocationCount();
            zelTestFailAllocation(0);
            // Fewer allocations than n means that the planned failure was never reached, so this
            // run must have succeeded and its record is ours to free.
            if (count < n) {
                ASSERT_EQ(code, 0);
                zelFreeBitmap(out);
                break;
            }
            // The record is the first allocation (5); the bitmap's come after (1).
            EXPECT_EQ(code, n == 1 ? ZEL_ERR_MEMORY : ZEL_ERR_WORK_BITMAP) << "allocation " << n;
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(zeltest::RawBytes(b.get()), zeltest::RawBytes(before.get()));
            EXPECT_EQ(zeltest::ColorMapBytes(b.get()), zeltest::ColorMapBytes(before.get()));
        }
    }
}

}  // namespace
