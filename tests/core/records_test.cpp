// SPDX-License-Identifier: MIT
// The two record conversions and the usability check.
#include <cstring>

#include "common/records.h"
#include "support/bitmaps.h"

namespace {

// A record for the conversions only: its pointers are made-up addresses, so it must not be
// released or have its pixels read. They all differ, so that swapped pointers show. Clearing the
// whole record first gives the padding a fixed value for the bytewise comparison.
BitmapRecord FullRecord(int32_t colorCount) {
    BitmapRecord b;
    std::memset(&b, 0, sizeof b);
    b.PixelType = PX_BGRA;
    b.Origin = ZEL_ORIGIN_BOTTOM_UP;
    b.Width = 7;
    b.Height = 9;
    b.BytesPerLine = 28;
    b.RowAlignment = 4;
    b.BitsPerComponent = 8;
    b.ComponentsPerPixel = 4;
    b.BytesPerPixel = 4;
    // Both words have their top bit set, so a sign-extending conversion would give 0xFFFFFEDC in
    // place of 0x0000FEDC.
    b.BaseWord1 = 0xFEDC;
    b.BaseWord2 = 0x8001;
    b.TransparentColorIndex = -1;
    b.Reserved30 = 30;
    b.ColorCount = colorCount;
    b.ColorMap = reinterpret_cast<uint8_t*>(0x1000);
    b.Data = reinterpret_cast<uint8_t*>(0x2000);
    b.Attached1 = reinterpret_cast<void*>(0x3000);
    b.Attached2 = reinterpret_cast<void*>(0x4000);
    b.Reserved72 = 72;
    b.Reserved76 = 76;
    b.Attached3 = reinterpret_cast<void*>(0x5000);
    return b;
}

// Reads a field by its byte offset instead of its name, which pins the layout as well as the
// values: moving a member fails the test even if the conversion moves with it. Copying avoids
// reading through a pointer of the wrong type or alignment.
template <typename T>
T At(const void* record, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

TEST(Records, ToWorkBitmapPlacesEveryFieldAndZeroesTheRest) {
    const BitmapRecord b = FullRecord(200);
    WorkBitmap w;
    // The fill is not zero, so the fields expected to be 0 below pass only if the conversion
    // cleared them.
    std::memset(&w, 0xCC, sizeof w);
    zel::ToWorkBitmap(&w, &b);
    EXPECT_EQ(At<int32_t>(&w, 0), 7);
    EXPECT_EQ(At<int32_t>(&w, 4), 9);
    EXPECT_EQ(At<int32_t>(&w, 8), 28);
    EXPECT_EQ(At<uint16_t>(&w, 12), PX_BGRA);
    EXPECT_EQ(At<uint16_t>(&w, 14), 4);
    EXPECT_EQ(At<uint16_t>(&w, 16), 8);
    EXPECT_EQ(At<uint16_t>(&w, 18), 4);
    EXPECT_EQ(At<uint16_t>(&w, 20), 4);
    EXPECT_EQ(At<uint16_t>(&w, 22), ZEL_ORIGIN_BOTTOM_UP);
    EXPECT_EQ(At<uint32_t>(&w, 24), 0xFEDCu);  // widened with zeros
    EXPECT_EQ(At<uint32_t>(&w, 28), 0x8001u);
    // The colour count narrows from 32 to 16 signed bits here; 200 fits, and the round trip below
    // covers values that do not.
    EXPECT_EQ(At<int16_t>(&w, 32), 200);
    EXPECT_EQ(At<int16_t>(&w, 34), -1);
    EXPECT_EQ(At<uint32_t>(&w, 36), 0u);
    // Pointers are read at steps of 8 bytes, so these offsets hold for 64-bit pointers.
    EXPECT_EQ(At<uintptr_t>(&w, 40), 0x1000u);
    EXPECT_EQ(At<uintptr_t>(&w, 48), 0x2000u);
    // The crossed pair: public offset 56 lives at internal offset 64 and 64 at 56.
    EXPECT_EQ(At<uintptr_t>(&w, 64), At<uintptr_t>(&b, 56));
    EXPECT_EQ(At<uintptr_t>(&w, 56), At<uintptr_t>(&b, 64));
    EXPECT_EQ(At<uint64_t>(&w, 72), 0u);
    EXPECT_EQ(At<uintptr_t>(&w, 80), 0x5000u);
}

TEST(Records, RoundTripKeepsCarriedFieldsAndLeavesReservedFieldsOfTheTarget) {
    // The count passes through a signed 16-bit field, so values from -32768 to 32767 return
    // unchanged and others wrap by 65536: 40000 - 65536 = -25536, and 65536 itself comes back as
    // 0.
    struct Case {
        int32_t colorCount, back;
    } cases[] = {{256, 256}, {2, 2}, {0, 0}, {-1, -1}, {32767, 32767}, {-32768, -32768},
                 {32768, -32768}, {40000, -25536}, {65536, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorCount);
        const BitmapRecord b = FullRecord(c.colorCount);
        WorkBitmap w;
        zel::ToWorkBitmap(&w, &b);
        BitmapRecord t;
        // The fill marks the target's own bytes, so that a reserved field the conversion writes no
        // longer reads 0x5A in every byte.
        std::memset(&t, 0x5A, sizeof t);
        zel::ToBitmapRecord(&t, &w);
        EXPECT_EQ(t.ColorCount, c.back);
        BitmapRecord expected = b;
        expected.ColorCount = c.back;
        // Reserved fields and padding of the target are its own.
        expected.Reserved30 = t.Reserved30;
        expected.Reserved72 = t.Reserved72;
        expected.Reserved76 = t.Reserved76;
        std::memcpy(expected.Padding36, t.Padding36, 4);
        // Compares the whole record at once, so a carried field that is forgotten shows up without
        // a check of its own.
        EXPECT_EQ(std::memcmp(&t, &expected, sizeof t), 0);
        // Expected took its reserved fields from the target, so the comparison above cannot tell
        // whether they were written. These three checks do.
        EXPECT_EQ(t.Reserved30, 0x5A5A);
        EXPECT_EQ(t.Reserved72, 0x5A5A5A5A);
        EXPECT_EQ(t.Reserved76, 0x5A5A5A5A);
        // Both conversions cross the two attachment pointers, so the crossings cancel. Changing
        // just one direction would swap the attachments on every round trip.
        EXPECT_EQ(t.Attached1, b.Attached1);
        EXPECT_EQ(t.Attached2, b.Attached2);
        EXPECT_EQ(t.BaseWord1, 0xFEDC);
        EXPECT_EQ(t.BaseWord2, 0x8001);
    }
}

TEST(Records, BaseWordsKeepTheirLowSixteenBitsOnTheWayBack) {
    BitmapRecord b = FullRecord(256);
    WorkBitmap w;
    zel::ToWorkBitmap(&w, &b);
    // The internal words have 32 bits and the public ones 16, so the upper half is dropped without
    // an error: 0x12345678 comes back as 0x5678.
    w.BaseWord1 = 0x12345678u;
    w.BaseWord2 = 0xFFFF0001u;
    zel::ToBitmapRecord(&b, &w);
    EXPECT_EQ(b.BaseWord1, 0x5678);
    EXPECT_EQ(b.BaseWord2, 0x0001);
}

TEST(Records, BytesPerPixelOf) {
    // The result is components times bytes per component: RGB gives 3 at 8 bits and 6 at 16, ARGB
    // 4 and 8. One-bit pixels have no whole byte and give 0, as do the unknown types 3 and 1024,
    // so 0 alone does not mark an error.
    struct Case {
        uint16_t type;
        int bits, bytes;
    } cases[] = {{PX_BINARY, 1, 0}, {PX_GREY, 8, 1},  {PX_INDEXED, 8, 1}, {PX_RGB, 8, 3},  {PX_BGR, 8, 3},
                 {PX_RGBA, 8, 4},   {PX_ABGR, 8, 4},  {PX_BGRA, 8, 4},    {PX_ARGB, 8, 4}, {PX_GREY, 16, 2},
                 {PX_RGB, 16, 6},   {PX_ARGB, 16, 8}, {3, 8, 0},          {1024, 8, 0}};
    for (const Case& c : cases) EXPECT_EQ(zel::BytesPerPixelOf(c.type, c.bits), c.bytes) << c.type << "/" << c.bits;
}

TEST(Records, RecordIsUsableRefusesContradictions) {
    using zeltest::Bitmap;
    // Each case starts from a fresh, usable record and changes what its name says, so a refusal
    // can be put down to that change. The lambdas capture nothing, which lets them convert to
    // plain function pointers.
    struct Case {
        const char* what;
        uint16_t type;
        void (*spoil)(BitmapRecord*);
        bool usable;
    } cases[] = {
        {"fresh RGB", PX_RGB, [](BitmapRecord*) {}, true},
        {"fresh binary", PX_BINARY, [](BitmapRecord*) {}, true},
        {"fresh indexed", PX_INDEXED, [](BitmapRecord*) {}, true},
        {"unknown type", PX_RGB, [](BitmapRecord* b) { b->PixelType = 8; }, false},
        {"bytes per pixel of another type", PX_RGB, [](BitmapRecord* b) { b->BytesPerPixel = 4; }, false},
        {"negative width", PX_RGB, [](BitmapRecord* b) { b->Width = -1; }, false},
        {"rows shorter than their pixels", PX_RGBA, [](BitmapRecord* b) { b->BytesPerLine = 4 * b->Width - 1; }, false},
        {"binary rows too short", PX_BINARY, [](BitmapRecord* b) { b->BytesPerLine = 1; }, false},
        {"no pixel buffer", PX_GREY, [](BitmapRecord* b) { b->Data = nullptr; }, false},
        // Without a map a grey bitmap is the grey ramp of its levels; an
        // indexed one is refused by the operations that need its colours.
        {"grey without colour map", PX_GREY, [](BitmapRecord* b) { b->ColorMap = nullptr; }, true},
        {"indexed without colour map", PX_INDEXED, [](BitmapRecord* b) { b->ColorMap = nullptr; }, true},
        // A one-bit row has no byte step: BytesPerPixel is 0.
        {"binary bytes per pixel 1", PX_BINARY, [](BitmapRecord* b) { b->BytesPerPixel = 1; }, false},
        {"binary bytes per pixel 3", PX_BINARY, [](BitmapRecord* b) { b->BytesPerPixel = 3; }, false},
        {"indexed colour count 257", PX_INDEXED, [](BitmapRecord* b) { b->ColorCount = 257; }, false},
        {"indexed colour count -1", PX_INDEXED, [](BitmapRecord* b) { b->ColorCount = -1; }, false},
        {"4 bits per component", PX_RGB, [](BitmapRecord* b) { b->BitsPerComponent = 4; }, false},
        {"no pixels, no buffer", PX_RGB, [](BitmapRecord* b) { b->Height = 0; b->Data = nullptr; }, true},
    };
    for (const Case& c : cases) {
        // Nine pixels per row set the limits used above: RGBA needs 36 bytes, so 35 is refused,
        // and one-bit pixels need two bytes, so 1 is refused.
        Bitmap b(zelAllockBitmap(c.type, 9, 3, 1, nullptr));
        ASSERT_TRUE(b);
        // Some cases clear these pointers, and the Bitmap could then no longer release the buffers
        // they led to. They are kept here and put back after the check.
        uint8_t* data = b->Data;
        uint8_t* map = b->ColorMap;
        c.spoil(b.get());
        // A null buffer is refused for a bitmap with pixels but accepted at height 0, where there
        // is nothing to read.
        EXPECT_EQ(zel::RecordIsUsable(b.get()), c.usable) << c.what;
        b->Data = data;  // so that the record is released properly
        b->ColorMap = map;
    }
    EXPECT_FALSE(zel::RecordIsUsable(nullptr));
}

}  // namespace
