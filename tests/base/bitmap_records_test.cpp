// SPDX-License-Identifier: MIT
// Bitmap records of the base library: layouts of new bitmaps, refused sizes,
// release, deep copies and attached data.
#include <climits>
#include <cstring>

#include "base_test_util.h"
#include "support/threads.h"

using zeltest::Bitmap;

namespace {

// One allocation request (the first four fields) followed by the record fields it must produce.
// The expected values are literals, so the test does not repeat the library's own arithmetic.
struct LayoutCase {
    uint16_t type;
    int32_t width, height;
    uint16_t align;
    int32_t bytesPerLine;
    uint16_t bytesPerPixel, components, bits;
    int32_t colorCount;
    bool hasMap;
};

class AllocationLayout : public ::testing::TestWithParam<LayoutCase> {};

// Checks one table row against a freshly allocated record: the shape fields, the defaults of the
// fields the caller does not choose, zeroed pixels, and the starting colour map.
TEST_P(AllocationLayout, FieldsPixelsAndColourMap) {
    const LayoutCase c = GetParam();
    Bitmap b(zelAllockBitmap(c.type, c.width, c.height, c.align, nullptr));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, c.type);
    EXPECT_EQ(b->Width, c.width);
    EXPECT_EQ(b->Height, c.height);
    EXPECT_EQ(b->BytesPerLine, c.bytesPerLine);
    EXPECT_EQ(b->BytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(b->ComponentsPerPixel, c.components);
    EXPECT_EQ(b->BitsPerComponent, c.bits);
    EXPECT_EQ(b->ColorCount, c.colorCount);
    EXPECT_EQ(b->TransparentColorIndex, -1);
    EXPECT_EQ(b->Origin, 0);
    EXPECT_EQ(b->Attached1, nullptr);
    EXPECT_EQ(b->Attached2, nullptr);
    EXPECT_EQ(b->Attached3, nullptr);
    EXPECT_EQ(b->Reserved30, 0);
    EXPECT_EQ(b->Reserved72, 0);
    EXPECT_EQ(b->Reserved76, 0);
    // This stops the test on a mismatch because the map is dereferenced further down whenever one
    // is expected.
    ASSERT_EQ(b->ColorMap != nullptr, c.hasMap);
    // Widened before multiplying, so the product is formed in size_t. It is 0 for the 0 x 4 and 6
    // x 0 cases, and then nothing is asserted about Data.
    const size_t bytes = static_cast<size_t>(b->BytesPerLine) * b->Height;
    if (bytes != 0) {
        ASSERT_NE(b->Data, nullptr);
        for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(b->Data[i], 0) << "byte " << i;
    }
    // The map is planar: entry i of channel k sits at 256 * k + i. A 1-bit bitmap has just two
    // meaningful entries, black at 0 and white at 1, so the other 254 are not checked.
    if (c.type == PX_BINARY) {
        const uint8_t expected[] = {0, 255};
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(b->ColorMap[256 * k + i], expected[i]);
    } else if (c.hasMap) {
        // Grey and indexed bitmaps start with a grey ramp.
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(b->ColorMap[256 * k + i], i);
    }
}

// Row lengths are the pixel bytes rounded up to a multiple of align, which need not be a power of
// two: 7 ARGB pixels take 28 bytes and align 6 makes that 30. Thirteen 1-bit pixels take 2 bytes,
// or 4 with align 4. An align of 0 pads nothing, as 1 does.
INSTANTIATE_TEST_SUITE_P(
    Types, AllocationLayout,
    ::testing::Values(LayoutCase{PX_BINARY, 13, 3, 1, 2, 0, 1, 1, 2, true},
                      LayoutCase{PX_BINARY, 13, 3, 4, 4, 0, 1, 1, 2, true},
                      LayoutCase{PX_BINARY, 16, 2, 0, 2, 0, 1, 1, 2, true},
                      LayoutCase{PX_GREY, 5, 2, 4, 8, 1, 1, 8, 256, true},
                      LayoutCase{PX_INDEXED, 5, 2, 1, 5, 1, 1, 8, 256, true},
                      LayoutCase{PX_RGB, 5, 3, 4, 16, 3, 3, 8, 0, false},
                      LayoutCase{PX_BGR, 5, 3, 0, 15, 3, 3, 8, 0, false},
                      LayoutCase{PX_RGBA, 3, 2, 8, 16, 4, 4, 8, 0, false},
                      LayoutCase{PX_ABGR, 3, 2, 1, 12, 4, 4, 8, 0, false},
                      LayoutCase{PX_BGRA, 3, 2, 3, 12, 4, 4, 8, 0, false},
                      LayoutCase{PX_ARGB, 7, 1, 6, 30, 4, 4, 8, 0, false},
                      LayoutCase{PX_RGB, 0, 4, 4, 0, 3, 3, 8, 0, false},
                      LayoutCase{PX_GREY, 6, 0, 4, 8, 1, 1, 8, 256, true}));

// Covers the depth argument of the extended allocator: 0 means 8 bits, 16 doubles the bytes per
// pixel, and a depth the type does not offer is refused with null.
TEST(Allocation, SixteenBitVariant) {
    struct Case {
        uint16_t type;
        uint16_t bits;
        uint16_t bytesPerPixel;  // 0: refused
    } cases[] = {{PX_GREY, 16, 2}, {PX_RGB, 16, 6}, {PX_BGRA, 16, 8}, {PX_RGB, 8, 3}, {PX_RGB, 0, 3},
                 {PX_INDEXED, 16, 0}, {PX_BINARY, 8, 0}, {PX_RGB, 12, 0}};
    for (const Case& c : cases) {
        Bitmap b(zelAllockBitmapEx(c.type, 3, 2, 4, c.bits));
        if (c.bytesPerPixel == 0) {
            EXPECT_FALSE(b) << c.type << "/" << c.bits;
            continue;
        }
        ASSERT_TRUE(b) << c.type << "/" << c.bits;
        EXPECT_EQ(b->BytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(b->BitsPerComponent, c.bits == 0 ? 8 : c.bits);
        // Three pixels rounded up to a multiple of 4 bytes: 16-bit RGB gives 3 * 6 = 18, hence 20,
        // and 8-bit RGB gives 9, hence 12.
        EXPECT_EQ(b->BytesPerLine, (3 * c.bytesPerPixel + 3) / 4 * 4);
    }
}

TEST(Allocation, ImpossibleRequestsGiveNullWithoutAllocating) {
    // Only its address is used, as a reserved argument that is not null.
    int dummy;
    // The size cases each pass one limit. INT32_MAX / 2 RGBA pixels need about 2^32 bytes a row. A
    // grey row of INT32_MAX - 2 bytes fits until align 64 rounds it up to 2^31. INT32_MAX / 4 RGBA
    // pixels fit in a row, so there the height is what overflows. The last case has rows of 2^29
    // bytes, and 2^12 of them make 2^41.
    struct Case {
        const char* what;
        uint16_t type;
        int32_t width, height;
        uint16_t align;
        void* reserved;
    } cases[] = {
        {"negative width", PX_RGB, -1, 4, 1, nullptr},
        {"negative height", PX_RGB, 4, -1, 1, nullptr},
        {"unknown type", 8, 4, 4, 1, nullptr},
        {"two type bits", PX_RGB | PX_BGR, 4, 4, 1, nullptr},
        {"type zero", 0, 4, 4, 1, nullptr},
        {"reserved not null", PX_RGB, 4, 4, 1, &dummy},
        {"row beyond int32", PX_RGBA, INT32_MAX / 2, 1, 1, nullptr},
        {"alignment pushes the row beyond int32", PX_GREY, INT32_MAX - 2, 1, 64, nullptr},
        {"buffer of 2^62 bytes", PX_RGBA, INT32_MAX / 4, INT32_MAX, 1, nullptr},
        {"buffer above the 2^38-byte limit", PX_RGBA, 1 << 27, 1 << 12, 1, nullptr},
    };
    for (const auto& c : cases) {
        // Zero arms no failure and restarts the count, so the count below belongs to this request
        // alone.
        zelTestFailAllocation(0);
        EXPECT_EQ(zelAllockBitmap(c.type, c.width, c.height, c.align, c.reserved), nullptr) << c.what;
        EXPECT_EQ(zelTestAllocationCount(), 0) << c.what;
    }
}

// Walks the failure point through the allocations of one call, for each pixel type, since types
// with a colour map and types without one need not allocate the same blocks.
TEST(Allocation, EveryFailedAllocationGivesNullAndLeaksNothing) {
    for (uint16_t type : zeltest::kAllPixelTypes)
        basetest::WalkAllocationFailures([&] {
            // The body frees its result on both paths, which the null-accepting free permits, so a
            // block still held afterwards was left behind by a failed call.
            BitmapRecord* b = zelAllockBitmap(type, 9, 4, 4, nullptr);
            zelFreeBitmap(b);
            return b != nullptr;
        });
}

TEST(Allocation, FreeAcceptsNull) { zelFreeBitmap(nullptr); }

// A bitmap with every field set and all three attached blocks.
Bitmap DecoratedBitmap(uint16_t type) {
    Bitmap b = zeltest::RandomBitmap(type, 7, 5, 99, 4, true);
    // The values differ from one another and from the defaults, so a field that is dropped or
    // swapped in a copy shows up.
    b->BaseWord1 = 0x1234;
    b->BaseWord2 = 0xBEEF;
    b->TransparentColorIndex = 3;
    b->Reserved30 = -7;
    b->Reserved72 = 72;
    b->Reserved76 = 76;
    // sizeof counts the terminating zero, so the blocks hold 6, 13 and 2 bytes.
    const char one[] = "first", two[] = "second block", three[] = "3";
    EXPECT_EQ(zelAttachData(b.get(), 1, one, sizeof one), 0);
    EXPECT_EQ(zelAttachData(b.get(), 2, two, sizeof two), 0);
    EXPECT_EQ(zelAttachData(b.get(), 3, three, sizeof three), 0);
    return b;
}

// First compares the copy with the source field by field and block by block, then checks that no
// buffer is shared, and finally alters the copy and looks at the source again.
TEST(Clone, IsAnIndependentDeepCopyOfEveryField) {
    for (uint16_t type : zeltest::kAllPixelTypes) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap b = DecoratedBitmap(type);
        Bitmap c(zelCloneBitmap(b.get()));
        ASSERT_TRUE(c);
        // Every non-pointer byte of the record is the same.
        EXPECT_EQ(std::memcmp(c.get(), b.get(), offsetof(BitmapRecord, ColorMap)), 0);
        EXPECT_EQ(c->Reserved72, 72);
        EXPECT_EQ(c->Reserved76, 76);
        EXPECT_EQ(zeltest::RawBytes(c.get()), zeltest::RawBytes(b.get()));
        EXPECT_EQ(zeltest::ColorMapBytes(c.get()), zeltest::ColorMapBytes(b.get()));
        void* const ba[] = {b->Attached1, b->Attached2, b->Attached3};
        void* const ca[] = {c->Attached1, c->Attached2, c->Attached3};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(ca[i], nullptr);
            EXPECT_NE(ca[i], ba[i]);
            ASSERT_EQ(zelAttachedDataSize(ca[i]), zelAttachedDataSize(ba[i]));
            // The extra 8 bytes take in the size header in front of the data, so for the first
            // block 6 + 8 = 14 bytes are compared.
            EXPECT_EQ(std::memcmp(ca[i], ba[i], zelAttachedDataSize(ba[i]) + 8), 0);
        }
        EXPECT_NE(c->Data, b->Data);
        // Types without a colour map have null in both records, where the pointers are rightly
        // equal.
        if (b->ColorMap != nullptr) { EXPECT_NE(c->ColorMap, b->ColorMap); }
        // Changing the copy leaves the original alone.
        const auto pixels = zeltest::RawBytes(b.get());
        // Both snapshots must be taken before the copy is altered, or they would prove nothing.
        const auto map = zeltest::ColorMapBytes(b.get());
        // XOR with 0xFF changes a byte whatever it held, so a shared buffer cannot go unnoticed.
        c->Data[0] ^= 0xFF;
        if (c->ColorMap != nullptr) c->ColorMap[5] ^= 0xFF;
        // Byte 9 is the second data byte after the 8-byte header, the 'e' of "second block", which
        // the source must still hold.
        static_cast<uint8_t*>(c->Attached2)[9] ^= 0xFF;
        EXPECT_EQ(zeltest::RawBytes(b.get()), pixels);
        EXPECT_EQ(zeltest::ColorMapBytes(b.get()), map);
        EXPECT_EQ(static_cast<const char*>(b->Attached2)[9], 'e');
    }
}

TEST(Clone, EveryFailedAllocationGivesNullAndLeaksNothing) {
    // An indexed bitmap with all three attached blocks makes the clone allocate every kind of
    // block it can. It is built outside the walk, so its own allocations are not among those made
    // to fail.
    Bitmap b = DecoratedBitmap(PX_INDEXED);
    const auto pixels = zeltest::RawBytes(b.get());
    const int64_t count = basetest::WalkAllocationFailures([&] {
        BitmapRecord* c = zelCloneBitmap(b.get());
        zelFreeBitmap(c);
        return c != nullptr;
    });
    EXPECT_EQ(count, 6);  // record, pixels, colour map, three attached blocks
    // A clone that fails halfway must not have touched its source.
    EXPECT_EQ(zeltest::RawBytes(b.get()), pixels);
}

// A bitmap's shape, for the tables of the tests that cut rows into bands.
struct ShapeCase {
    uint16_t type;
    int32_t width, height;
    uint16_t align;
};

// The pixels are copied in row bands: every row, padding included, whatever
// the number of bands (small bitmaps are cut too while the test runs).
TEST(Clone, CopiesEveryRowWhateverTheCut) {
    const ShapeCase cases[] = {{PX_GREY, 1, 1, 1}, {PX_RGB, 7, 2, 4}, {PX_BGRA, 13, 5, 8}, {PX_BINARY, 37, 9, 4},
                          {PX_RGB, 301, 67, 16}};
    zeltest::ForEachThreadCount([&] {
        // Declared inside the body, so each run starts again at seed 4 and builds its bitmaps from
        // the same seeds.
        uint32_t seed = 3;
        for (const ShapeCase& k : cases) {
            SCOPED_TRACE(zeltest::CaseName(k.type, k.width, k.height, k.align, false));
            Bitmap b = zeltest::RandomBitmap(k.type, k.width, k.height, ++seed, k.align);
            ASSERT_TRUE(b);
            // The padding carries values of its own, which the copy keeps.
            for (int32_t i = 0; i < b->BytesPerLine * b->Height; ++i) b->Data[i] ^= static_cast<uint8_t>(i * 7);
            Bitmap c(zelCloneBitmap(b.get()));
            ASSERT_TRUE(c);
            EXPECT_EQ(zeltest::RawBytes(c.get()), zeltest::RawBytes(b.get()));
        }
    });
}

// An uncleared buffer's row padding (and a 1-bit row's bits past its pixels)
// is zero whatever the memory held and however the rows are cut into bands;
// each case reuses the memory of a dirtied buffer of the same size.
TEST(UnclearedAllocation, ClearsEveryRowsPaddingWhateverTheCut) {
    const ShapeCase cases[] = {{PX_GREY, 5, 3, 4}, {PX_RGB, 7, 9, 8}, {PX_BINARY, 37, 11, 4}, {PX_BINARY, 13, 6, 1},
                          {PX_RGB, 301, 67, 16}};
    zeltest::ForEachThreadCount([&] {
        for (const ShapeCase& k : cases) {
            SCOPED_TRACE(zeltest::CaseName(k.type, k.width, k.height, k.align, false));
            WorkBitmap w;
            // This call reports success with a nonzero value, unlike the zel functions here that
            // return 0 for success.
            ASSERT_NE(zofAllockExUncleared(&w, k.type, k.align, k.width, k.height, 0), 0);
            const size_t bytes = static_cast<size_t>(w.BytesPerLine) * static_cast<size_t>(w.Height);
            std::memset(w.Data, 0xA5, bytes);
            // Freed before the next request of the same size, so that the allocator can hand the
            // dirtied block back.
            zofFree(&w);
            ASSERT_NE(zofAllockExUncleared(&w, k.type, k.align, k.width, k.height, 0), 0);
            // Bytes of a row that hold pixels: 37 one-bit pixels take (37 + 7) / 8 = 5, and 7 RGB
            // pixels take 21. Everything from this index to BytesPerLine is padding.
            const size_t used = k.type == PX_BINARY ? static_cast<size_t>(k.width + 7) / 8
                                                    : static_cast<size_t>(k.width) * w.BytesPerPixel;
            // Mask of the unused low bits in the last pixel byte, as the leftmost pixel is the
            // highest bit. For width 37, 37 % 8 = 5 and 0xFF >> 5 = 0x07; leftover fill would show
            // there as 0xA5 & 0x07 = 5. Where no bits are spare the mask is 0 and the check passes
            // for any byte.
            const uint8_t spare = k.type == PX_BINARY && k.width % 8 != 0 ? static_cast<uint8_t>(0xFF >> (k.width % 8)) : 0;
            for (int32_t y = 0; y < w.Height; ++y) {
                const uint8_t* row = w.Data + static_cast<size_t>(y) * w.BytesPerLine;
                EXPECT_EQ(row[used - 1] & spare, 0) << "row " << y;
                for (size_t i = used; i < static_cast<size_t>(w.BytesPerLine); ++i)
                    ASSERT_EQ(row[i], 0) << "row " << y << " byte " << i;
            }
            zofFree(&w);
        }
    });
}

// Null in gives null out, while a bitmap without pixels is a valid source and yields a record with
// the same shape.
TEST(Clone, EmptyBitmapAndNull) {
    EXPECT_EQ(zelCloneBitmap(nullptr), nullptr);
    Bitmap b(zelAllockBitmap(PX_RGB, 0, 3, 4, nullptr));
    Bitmap c(zelCloneBitmap(b.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Width, 0);
    EXPECT_EQ(c->Height, 3);
}

// Records whose fields contradict their buffer: the copy would read past it.
TEST(Clone, RefusesMalformedRecordsBeforeReadingThem) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas of the table capture nothing.
        void (*spoil)(BitmapRecord*);
    };
    const Case cases[] = {
        {"unknown pixel type", [](BitmapRecord* b) { b->PixelType = 77; }},
        {"depth of no type", [](BitmapRecord* b) { b->BitsPerComponent = 12; }},
        {"bytes per pixel above the type's", [](BitmapRecord* b) { b->BytesPerPixel = 8; }},
        {"negative width", [](BitmapRecord* b) { b->Width = -1; }},
        {"negative height", [](BitmapRecord* b) { b->Height = -4; }},
        {"rows shorter than their pixels", [](BitmapRecord* b) { b->BytesPerLine = 2; }},
        {"no pixels", [](BitmapRecord* b) { b->Data = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap b(zelAllockBitmap(PX_RGB, 5, 4, 4, nullptr));
        ASSERT_TRUE(b);
        // A shallow copy that shares the buffers of b. Only this copy is spoiled and it is never
        // freed, so b still releases its own intact pointers once, even in the case that clears
        // Data.
        BitmapRecord spoiled = *b;
        c.spoil(&spoiled);
        EXPECT_EQ(zelCloneBitmap(&spoiled), nullptr);
    }
    Bitmap indexed(zelAllockBitmap(PX_INDEXED, 3, 3, 1, nullptr));
    ASSERT_TRUE(indexed);
    BitmapRecord spoiled = *indexed;
    // The map has room for 256 entries per channel, so 300 would reach past a channel's end.
    spoiled.ColorCount = 300;
    EXPECT_EQ(zelCloneBitmap(&spoiled), nullptr);
}

// Valid slots are 1 to 3. Null with size 0 empties a slot, whereas null with a nonzero size is
// refused.
TEST(AttachedData, ReplacesClearsAndRefuses) {
    Bitmap b(zelAllockBitmap(PX_RGB, 2, 2, 1, nullptr));
    // The sizes passed below leave out the terminating zero, so 3 bytes of a are stored, not 4.
    const char a[] = "abc", z[] = "zz";
    EXPECT_EQ(zelAttachData(b.get(), 2, a, 3), 0);
    ASSERT_NE(b->Attached2, nullptr);
    EXPECT_EQ(zelAttachedDataSize(b->Attached2), 3u);
    uint64_t total;
    std::memcpy(&total, b->Attached2, 8);
    EXPECT_EQ(total, 11u);  // the size header counts itself
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(b->Attached2) + 8, a, 3), 0);
    EXPECT_EQ(zelAttachData(b.get(), 2, z, 2), 0);  // the first block is released (leak check)
    EXPECT_EQ(zelAttachedDataSize(b->Attached2), 2u);
    EXPECT_EQ(zelAttachData(b.get(), 2, nullptr, 0), 0);
    EXPECT_EQ(b->Attached2, nullptr);
    EXPECT_EQ(zelAttachData(b.get(), 0, a, 3), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelAttachData(b.get(), 4, a, 3), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelAttachData(b.get(), 1, nullptr, 3), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelAttachData(nullptr, 1, a, 3), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelAttachData(b.get(), 1, a, 3), 0);
    // Makes the very next allocation fail, which is the one for the replacement block. It is
    // disarmed again right after the call so that later calls are unaffected.
    zelTestFailAllocation(1);
    EXPECT_EQ(zelAttachData(b.get(), 1, z, 2), ZELBASE_ERR_MEMORY);
    zelTestFailAllocation(0);
    // The old block can only survive if the new one is obtained before the old one is released.
    EXPECT_EQ(zelAttachedDataSize(b->Attached1), 3u);  // unchanged on failure
}

// Pins down the counting that the failure walks rely on: a refused allocation is counted too, and
// the ones after it succeed again.
TEST(TestSeam, CountsAndFailsOnlyTheNthAllocation) {
    zelTestFailAllocation(2);
    void* a = zelMemoryAlloc(8);
    void* b = zelMemoryAlloc(8);
    void* c = zelMemoryAlloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(zelTestAllocationCount(), 3);
    // Asking for permission counts as an allocation, the fourth here, and 1 means that it may go
    // ahead.
    EXPECT_EQ(zelTestAllocationAllowed(), 1);
    EXPECT_EQ(zelTestAllocationCount(), 4);
    zelTestFailAllocation(0);
    EXPECT_EQ(zelTestAllocationCount(), 0);
    void* d = zelMemoryAlloc(0);  // a zero-byte request still gives a block
    EXPECT_NE(d, nullptr);
    for (void* p : {a, c, d}) zelMemoryFree(p);
    zelMemoryFree(nullptr);
}

}  // namespace
