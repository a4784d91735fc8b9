// SPDX-License-Identifier: MIT
// The drawing frame of every drawing operation: refused bitmaps and arguments
// (before any copy), the clone into the destination, colours the base library
// cannot convert, and the polygon's work lists when memory runs out.
#include <climits>
#include <cstdint>

#include "draw/pen.h"
#include "draw_support.h"

namespace {

using namespace drawtest;

const std::vector<ZelPoint> kTriangle = {{1, 1}, {7, 3}, {2, 5}};

struct Operation {
    const char* name;
    Draw draw;
};

// Every operation with every colour it takes given.
std::vector<Operation> AllOperations() {
    return {
        {"point", [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPointColor(b, 2, 2, 3, &kRed, d); }},
        {"line", [](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 0, 0, 7, 5, 1, &kRed, 2, d); }},
        {"rectangle",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawRectangleColor(b, 1, 1, 4, 3, &kRed, 1, &kBlue, 1, d); }},
        {"polyline",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolylineColor(b, kTriangle.data(), 3, 2, &kBlue, 0, d); }},
        {"polygon",
         [](BitmapRecord* b, BitmapRecord** d) {
             return zelDrawPolygonColor(b, kTriangle.data(), 3, &kRed, 1, &kBlue, 3, d);
         }},
        {"circle",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawCircleColor(b, 4, 3, 2, &kRed, 1, &kBlue, 4, d); }},
    };
}

// Runs op on b with a destination that must stay untouched; b must not change.
void ExpectRefusedBeforeTheCopy(const Operation& op, BitmapRecord* b, uint16_t code) {
    SCOPED_TRACE(op.name);
    const std::vector<uint8_t> pixels = zeltest::RawBytes(b);
    BitmapRecord sentinel{};
    BitmapRecord* dst = &sentinel;
    EXPECT_EQ(op.draw(b, &dst), code);
    EXPECT_EQ(dst, &sentinel) << "no copy is made";
    EXPECT_EQ(op.draw(b, nullptr), code);
    EXPECT_EQ(zeltest::RawBytes(b), pixels);
}

TEST(DrawingFrame, RefusesBitmapsItCannotDrawOn) {
    Bitmap binary = zeltest::RandomBitmap(PX_BINARY, 9, 7, 1);
    // 16 bits per component: a consistent record of two 6-byte pixels per row.
    Bitmap deep = zeltest::RandomBitmap(PX_RGB, 4, 7, 2);
    deep->BitsPerComponent = 16;
    deep->BytesPerPixel = 6;
    deep->Width = 2;
    // Hostile records: rows shorter than their pixels, an unknown pixel type,
    // a one-bit bitmap claiming byte pixels. (An indexed bitmap without a
    // colour map is a usable record: it is cloned, then its colour refused.)
    Bitmap shortRows = zeltest::RandomBitmap(PX_RGBA, 9, 7, 3);
    shortRows->BytesPerLine = 8;
    Bitmap unknownType = zeltest::RandomBitmap(PX_GREY, 9, 7, 5);
    unknownType->PixelType = 8;
    Bitmap bytePixels = zeltest::RandomBitmap(PX_BINARY, 9, 7, 6);
    bytePixels->BytesPerPixel = 3;
    for (const Operation& op : AllOperations()) {
        for (BitmapRecord* b : {binary.get(), deep.get(), shortRows.get(), unknownType.get(), bytePixels.get()})
            ExpectRefusedBeforeTheCopy(op, b, ZEL_ERR_UNUSABLE);
        BitmapRecord* dst = nullptr;
        EXPECT_EQ(op.draw(nullptr, &dst), ZEL_ERR_UNUSABLE) << op.name;
        EXPECT_EQ(dst, nullptr);
    }
    bytePixels->BytesPerPixel = 0;
    deep->BitsPerComponent = 8;
    deep->BytesPerPixel = 3;
    deep->Width = 4;
    unknownType->PixelType = PX_GREY;
}

// Malformed arguments are refused before the copy too: too few points or none,
// and a style outside 0..4 wherever a thin pen draws with it. (A missing
// colour is a colour the base library cannot convert: refused after the copy.)
TEST(DrawingFrame, RefusesMalformedArgumentsBeforeTheCopy) {
    const std::vector<Operation> refused = {
        {"lineStyle5", [](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 0, 0, 5, 5, 0, &kRed, 5, d); }},
        {"polylineTwoPoints",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolylineColor(b, kTriangle.data(), 2, 1, &kRed, 0, d); }},
        {"polylineNegativeCount",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolylineColor(b, kTriangle.data(), -3, 1, &kRed, 0, d); }},
        {"polylineNoPoints",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolylineColor(b, nullptr, 3, 1, &kRed, 0, d); }},
        {"polylineStyle",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolylineColor(b, kTriangle.data(), 3, 1, &kRed, -1, d); }},
        {"polygonTwoPoints",
         [](BitmapRecord* b, BitmapRecord** d) {
             return zelDrawPolygonColor(b, kTriangle.data(), 2, &kRed, 1, &kBlue, 0, d);
         }},
        {"polygonNoPoints",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolygonColor(b, nullptr, 3, &kRed, 1, nullptr, 0, d); }},
        {"polygonStyle",
         [](BitmapRecord* b, BitmapRecord** d) {
             return zelDrawPolygonColor(b, kTriangle.data(), 3, &kRed, 0, &kBlue, 5, d);
         }},
        {"rectangleStyle",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawRectangleColor(b, 1, 1, 3, 3, &kRed, 1, &kBlue, 77, d); }},
        {"circleStyle",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawCircleColor(b, 3, 3, 2, &kRed, 1, &kBlue, -2, d); }},
    };
    for (const Operation& op : refused) {
        Bitmap b = zeltest::RandomBitmap(PX_RGB, 9, 7, 11);
        ExpectRefusedBeforeTheCopy(op, b.get(), ZEL_ERR_UNUSABLE);
    }
}

// A style is only checked where it is used: without a line colour, or with a
// wide pen, any style is accepted and the shape drawn.
TEST(DrawingFrame, UnusedStylesAreNotChecked) {
    const Picture filled = {"......", ".###..", ".###..", "......"};
    EXPECT_TRUE(DrawsPicture(
        [](BitmapRecord* b, BitmapRecord** d) { return zelDrawRectangleColor(b, 1, 1, 3, 2, &kRed, 1, nullptr, 99, d); },
        filled));
    const std::vector<ZelPoint> box = {{1, 1}, {3, 1}, {3, 2}, {1, 2}};
    EXPECT_TRUE(DrawsPicture(
        [&](BitmapRecord* b, BitmapRecord** d) {
            return zelDrawPolygonColor(b, box.data(), 4, &kRed, 1, nullptr, INT32_MIN, d);
        },
        filled));
    EXPECT_TRUE(DrawsPicture(
        [](BitmapRecord* b, BitmapRecord** d) { return zelDrawCircleColor(b, 2, 1, 0, nullptr, 2, &kRed, 9, d); },
        {".##...", ".##...", "......", "......"}));
}

TEST(DrawingFrame, AFailedCopyLeavesANullDestination) {
    for (const Operation& op : AllOperations()) {
        SCOPED_TRACE(op.name);
        Bitmap b = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 12);
        const std::vector<uint8_t> pixels = zeltest::RawBytes(b.get());
        BitmapRecord sentinel{};
        BitmapRecord* dst = &sentinel;
        zelTestFailAllocation(1);
        EXPECT_EQ(op.draw(b.get(), &dst), ZEL_ERR_MEMORY);
        zelTestFailAllocation(0);
        EXPECT_EQ(dst, nullptr);
        EXPECT_EQ(zeltest::RawBytes(b.get()), pixels);
    }
}

// A colour the base library cannot convert gives 50 after the copy is made,
// so with a destination the caller holds the unchanged copy (and may free it
// as after any 50): an indexed bitmap whose colour map has no entries in use,
// one without a colour map, and no colour at all where one is required.
TEST(DrawingFrame, AnUnconvertibleColourLeavesTheUnchangedCopy) {
    Bitmap noEntries = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 13);
    noEntries->ColorCount = 0;
    Bitmap noMap = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 4);
    uint8_t* const map = noMap->ColorMap;
    noMap->ColorMap = nullptr;
    uint8_t pen[8];
    for (BitmapRecord* b : {noEntries.get(), noMap.get()})
        ASSERT_NE(zelGetColorArray(b, &kRed, pen), 0) << "the fixture needs a colour the base library refuses";
    struct Case {
        const char* name;
        BitmapRecord* bitmap;
        Operation op;
    };
    std::vector<Case> cases;
    for (const Operation& op : AllOperations()) {
        cases.push_back({"no entries in use", noEntries.get(), op});
        cases.push_back({"no colour map", noMap.get(), op});
    }
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 9, 7, 16);
    cases.push_back({"no colour", rgb.get(),
                     {"point", [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPointColor(b, 2, 2, 1, nullptr, d); }}});
    cases.push_back({"no colour", rgb.get(),
                     {"line", [](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 0, 0, 5, 5, 1, nullptr, 0, d); }}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op.name) + ", " + c.name);
        const std::vector<uint8_t> pixels = zeltest::RawBytes(c.bitmap);
        BitmapRecord sentinel{};
        BitmapRecord* dst = &sentinel;
        EXPECT_EQ(c.op.draw(c.bitmap, &dst), ZEL_ERR_UNUSABLE);
        ASSERT_NE(dst, &sentinel) << "the copy is made before the colour";
        Bitmap copy(dst);
        ASSERT_NE(dst, nullptr);
        EXPECT_NE(dst, c.bitmap);
        EXPECT_EQ(zeltest::RawBytes(dst), pixels);
        EXPECT_EQ(dst->ColorMap == nullptr, c.bitmap->ColorMap == nullptr);
        EXPECT_EQ(zeltest::RawBytes(c.bitmap), pixels);
        EXPECT_EQ(c.op.draw(c.bitmap, nullptr), ZEL_ERR_UNUSABLE);
        EXPECT_EQ(zeltest::RawBytes(c.bitmap), pixels);
    }
    noMap->ColorMap = map;
}

// Without a line colour a polyline draws nothing and succeeds; with a
// destination the copy is still made.
TEST(DrawingFrame, PolylineWithoutColourDrawsNothing) {
    Bitmap b = zeltest::RandomBitmap(PX_ABGR, 9, 7, 14);
    BitmapRecord* dst = nullptr;
    EXPECT_EQ(zelDrawPolylineColor(b.get(), kTriangle.data(), 3, 1, nullptr, 0, &dst), 0);
    Bitmap copy(dst);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(zeltest::RawBytes(dst), zeltest::RawBytes(b.get()));
}

// The scanned fill takes two work lists and the outline one; when one cannot
// be obtained the call ends with 5, keeping the halves drawn before it.
TEST(PolygonWorkLists, MissingMemoryEndsTheCallWithEarlierHalvesDrawn) {
    Bitmap src = zeltest::RandomBitmap(PX_BGRA, 9, 7, 15, 4, true);
    auto draw = [&](BitmapRecord* b, const ColorRecord* line) {
        return zelDrawPolygonColor(b, kTriangle.data(), 3, &kRed, 1, line, 0, nullptr);
    };
    Bitmap fillOnly = zeltest::Clone(src.get());
    ASSERT_EQ(draw(fillOnly.get(), nullptr), 0);
    Bitmap both = zeltest::Clone(src.get());
    zelTestFailAllocation(0);
    ASSERT_EQ(draw(both.get(), &kBlue), 0);
    ASSERT_EQ(zelTestAllocationCount(), 3);
    for (int64_t failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        Bitmap b = zeltest::Clone(src.get());
        zelTestFailAllocation(failing);
        EXPECT_EQ(draw(b.get(), &kBlue), ZEL_ERR_MEMORY);
        zelTestFailAllocation(0);
        EXPECT_EQ(zeltest::RawBytes(b.get()), zeltest::RawBytes(failing < 3 ? src.get() : fillOnly.get()));
    }
    // A rectangle's corners are filled without work lists.
    const std::vector<ZelPoint> box = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    Bitmap b = zeltest::Clone(src.get());
    zelTestFailAllocation(1);
    EXPECT_EQ(zelDrawPolygonColor(b.get(), box.data(), 4, &kRed, 1, nullptr, 0, nullptr), 0);
    zelTestFailAllocation(0);
}

// The sizes of the work lists never wrap: a count whose lists do not fit in
// size_t fails instead of allocating too little.
TEST(PolygonWorkLists, SizesThatDoNotFitAreRefused) {
    struct SizeCase {
        size_t count;
        bool fits;
        size_t vertexBytes, crossingBytes;
    };
    const size_t max = SIZE_MAX;
    for (const SizeCase& c : std::vector<SizeCase>{
             {3, true, 40, 20},
             {size_t{INT32_MAX}, true, size_t{INT32_MAX} * 8 + 16, size_t{INT32_MAX} * 4 + 8},
             {(max - 16) / 8, true, (max - 16) / 8 * 8 + 16, (max - 16) / 8 * 4 + 8},
             {(max - 16) / 8 + 1, false, 0, 0},
             {max / 8 + 1, false, 0, 0},
             {max, false, 0, 0},
         }) {
        SCOPED_TRACE(c.count);
        size_t v = 0, x = 0;
        ASSERT_EQ(zel::draw::PolygonListSizes(c.count, &v, &x), c.fits);
        if (!c.fits) continue;
        EXPECT_EQ(v, c.vertexBytes);
        EXPECT_EQ(x, c.crossingBytes);
    }
}

}  // namespace
