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
    // Hostile records: rows shorter than their pixels, a missing colour map, an
    // unknown pixel type.
    Bitmap shortRows = zeltest::RandomBitmap(PX_RGBA, 9, 7, 3);
    shortRows->BytesPerLine = 8;
    Bitmap noMap = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 4);
    uint8_t* map = noMap->ColorMap;
    noMap->ColorMap = nullptr;
    Bitmap unknownType = zeltest::RandomBitmap(PX_GREY, 9, 7, 5);
    unknownType->PixelType = 8;
    for (const Operation& op : AllOperations()) {
        for (BitmapRecord* b : {binary.get(), deep.get(), shortRows.get(), noMap.get(), unknownType.get()})
            ExpectRefusedBeforeTheCopy(op, b, ZEL_ERR_UNUSABLE);
        BitmapRecord* dst = nullptr;
        EXPECT_EQ(op.draw(nullptr, &dst), ZEL_ERR_UNUSABLE) << op.name;
        EXPECT_EQ(dst, nullptr);
    }
    noMap->ColorMap = map;
    deep->BitsPerComponent = 8;
    deep->BytesPerPixel = 3;
    deep->Width = 4;
    unknownType->PixelType = PX_GREY;
}

// Malformed arguments are refused before the copy too: too few points or none,
// a missing colour where one is required, and a style outside 0..4 wherever a
// thin pen draws with it.
TEST(DrawingFrame, RefusesMalformedArgumentsBeforeTheCopy) {
    const std::vector<Operation> refused = {
        {"pointWithoutColour",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawPointColor(b, 2, 2, 1, nullptr, d); }},
        {"lineWithoutColour",
         [](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 0, 0, 5, 5, 1, nullptr, 0, d); }},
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

// A colour the base library cannot convert (here: an indexed bitmap whose
// colour map has no entries in use) gives 50; the copy already made is the
// caller's, unchanged.
TEST(DrawingFrame, AnUnconvertibleColourLeavesTheUnchangedCopy) {
    Bitmap b = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 13);
    b->ColorCount = 0;
    uint8_t pen[8];
    ASSERT_NE(zelGetColorArray(b.get(), &kRed, pen), 0) << "the fixture needs a colour the base library refuses";
    for (const Operation& op : AllOperations()) {
        SCOPED_TRACE(op.name);
        const std::vector<uint8_t> pixels = zeltest::RawBytes(b.get());
        BitmapRecord* dst = nullptr;
        EXPECT_EQ(op.draw(b.get(), &dst), ZEL_ERR_UNUSABLE);
        Bitmap copy(dst);
        ASSERT_NE(dst, nullptr);
        EXPECT_NE(dst, b.get());
        EXPECT_EQ(zeltest::RawBytes(dst), pixels);
        EXPECT_EQ(zeltest::RawBytes(b.get()), pixels);
        EXPECT_EQ(op.draw(b.get(), nullptr), ZEL_ERR_UNUSABLE);
        EXPECT_EQ(zeltest::RawBytes(b.get()), pixels);
    }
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
