// SPDX-License-Identifier: MIT
// Lines: fixed-point stepping, styles, integer clipping at every edge, the ends
// of the 32-bit range, the bottom-up origin and the style check.
#include <climits>

#include "draw_support.h"

namespace {

using namespace drawtest;

struct LineCase {
    const char* name;
    int32_t x0, y0, x1, y1;
    uint32_t width;
    int32_t style;
    Picture picture;
};

Draw Line(const LineCase& c) {
    return [c](BitmapRecord* b, BitmapRecord** d) {
        return zelDrawLineColor(b, c.x0, c.y0, c.x1, c.y1, c.width, &kRed, c.style, d);
    };
}

void RunCases(const std::vector<LineCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DrawsPicture(Line(c), c.picture));
    }
}

TEST(Line, StepsAlongTheMajorAxisFromHalfAPixel) {
    RunCases({
        {"horizontal", 2, 5, 9, 5, 1, 0, Points(12, 7, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}})},
        // Style 1: the first six steps are off.
        {"horizontalDash", 2, 5, 9, 5, 1, 1, Points(12, 7, {{8, 5}, {9, 5}})},
        // x-major: the minor coordinate starts half a pixel in.
        {"xMajor", 0, 0, 3, 1, 1, 0, Points(5, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}})},
        // Slope -4096 per step from 2.5: rows 2, 2, 1, 1, 0.
        {"xMajorRising", 0, 2, 4, 0, 1, 0, Points(5, 3, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}})},
        // y-major, slope 8192/3 truncated to 2730: columns 0, 0, 1, 1.
        {"yMajor", 0, 0, 1, 3, 1, 0, Points(3, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}})},
        // |dx| = |dy| steps along y.
        {"diagonal", 3, 0, 0, 3, 0, 0, Points(4, 4, {{3, 0}, {2, 1}, {1, 2}, {0, 3}})},
        // Identical ends: one pen dot, solid or with the first (off) bit of a style.
        {"oneDot", 2, 1, 2, 1, 1, 0, Points(4, 3, {{2, 1}})},
        {"oneDotStyled", 2, 1, 2, 1, 1, 3, Points(4, 3, {})},
        {"oneDotWide", 2, 1, 2, 1, 3, 0, Points(4, 3, {{2, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}})},
    });
}

// Clipping on 10 x 8, worked by hand through the integer formulas.
TEST(Line, ClipsBothEndsAgainstEveryEdge) {
    RunCases({
        {"left", -4, 2, 5, 2, 1, 0, Points(10, 8, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}})},
        // The phase starts at the clipped start (0, 2), not at x = -4.
        {"leftStyled", -4, 2, 5, 2, 1, 2, Points(10, 8, {{3, 2}, {4, 2}, {5, 2}})},
        {"right", 14, 3, 4, 3, 1, 0, Points(10, 8, {{9, 3}, {8, 3}, {7, 3}, {6, 3}, {5, 3}, {4, 3}})},
        {"top", 3, -5, 3, 4, 1, 0, Points(10, 8, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}})},
        {"bottom", 6, 20, 6, 5, 1, 0, Points(10, 8, {{6, 7}, {6, 6}, {6, 5}})},
        {"endRight", 2, 2, 20, 2, 1, 0,
         Points(10, 8, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}})},
        {"endBottom", 1, 5, 1, 30, 1, 0, Points(10, 8, {{1, 5}, {1, 6}, {1, 7}})},
        // Start (-2, 0) clipped to (0, 2).
        {"leftSlanted", -2, 0, 4, 6, 1, 0, Points(10, 8, {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}})},
        // Start clipped to x = 0 (y = -2), then to y = 0 (x = 4).
        {"corner", -3, -3, 6, 1, 1, 0, Points(10, 8, {{4, 0}, {5, 1}, {6, 1}})},
        {"outside", -5, -5, -1, 20, 1, 0, Points(10, 8, {})},
        {"outsideBelow", -3, 9, 40, 12, 3, 0, Points(10, 8, {})},
        // Clipped to the single pixel (0, 0): the dot goes to the given start
        // (-3, 0), so a thin or width-3 pen draws nothing there, while the
        // width-9 mask reaches into columns 0 and 1.
        {"touchThin", -3, 0, 0, 0, 1, 0, Points(10, 8, {})},
        {"touchWidth3", -3, 0, 0, 0, 3, 0, Points(10, 8, {})},
        {"touchWidth9", -3, 0, 0, 0, 9, 0, Points(10, 8, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}})},
        // The clipped start lands at (65, 0) and the end's divisor is zero.
        {"issueCase", -31, -7, 65, 0, 1, 0, Points(30, 10, {})},
    });
}

// Coordinates at the ends of the 32-bit range: the products of the clipping
// need more than 32 (and, for the end, 64) bits, and the results match the
// exact geometry.
TEST(Line, CoordinatesAtTheEndsOfTheRange) {
    RunCases({
        {"mainDiagonal", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1, 0,
         Points(10, 8, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}})},
        // y = -x - 1 passes just above the bitmap.
        {"missesAbove", INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 1, 0, Points(10, 8, {})},
        {"row", INT32_MAX, 3, INT32_MIN, 3, 1, 0,
         Points(10, 8, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}})},
        {"farAway", INT32_MAX, INT32_MAX, INT32_MAX - 1, INT32_MIN, 13, 0, Points(10, 8, {})},
        {"dotFarAway", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 13, 0, Points(10, 8, {})},
    });
}

TEST(Line, BottomUpBitmapsDrawInDisplayedRows) {
    Bitmap b = zeltest::MakeBitmap(PX_RGB, 6, 4, 4, true);
    ASSERT_EQ(zelDrawPointColor(b.get(), 3, 0, 1, &kRed, nullptr), 0);
    const std::vector<uint8_t> pen = PenBytes(b.get(), kRed);
    EXPECT_EQ(0, std::memcmp(zeltest::PixelAt(b.get(), 3, 3), pen.data(), 3)) << "y = 0 is the last stored row";
    ASSERT_EQ(zelDrawLineColor(b.get(), 0, 3, 1, 3, 1, &kRed, 0, nullptr), 0);
    EXPECT_EQ(0, std::memcmp(zeltest::PixelAt(b.get(), 1, 0), pen.data(), 3)) << "y = 3 is the first stored row";
}

// A style outside 0..4 would index past the style table: refused (50) before
// the copy wherever a thin pen uses it; wide pens replace any style by 0.
TEST(Line, StylesOutsideTheTableAreRefusedForThinPens) {
    struct StyleCase {
        uint32_t width;
        int32_t style;
        uint16_t code;
        Picture picture;  // for the accepted ones
    };
    const Picture none = Points(9, 5, {});
    const std::vector<StyleCase> cases = {
        {1, 5, 50, none},
        {0, -1, 50, none},
        {1, INT32_MIN, 50, none},
        {1, 4, 0, {".........", ".........", "...###...", ".........", "........."}},
        {3, 9, 0, {".........", "#########", "#########", "#########", "........."}},
        {14, -7, 0, {".........", ".........", "#########", ".........", "........."}},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " style " << c.style);
        Bitmap src = zeltest::RandomBitmap(PX_BGR, 9, 5, 7);
        Bitmap before = zeltest::Clone(src.get());
        BitmapRecord sentinel{};
        BitmapRecord* dst = &sentinel;
        EXPECT_EQ(zelDrawLineColor(src.get(), 0, 2, 8, 2, c.width, &kRed, c.style, &dst), c.code);
        EXPECT_TRUE(zeltest::SameImage(src.get(), before.get()));
        if (c.code != 0) {
            EXPECT_EQ(dst, &sentinel) << "no copy is made";
            continue;
        }
        Bitmap owned(dst);
        EXPECT_TRUE(MatchesPicture(before.get(), dst, c.picture, kRed));
    }
}

}  // namespace
