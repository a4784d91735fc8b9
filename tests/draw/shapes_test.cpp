// SPDX-License-Identifier: MIT
// Rectangles, polylines, polygons and circles: pixels worked out by hand from
// the shapes' geometry on small bitmaps ('#' fill or line colour, '+' the line
// colour where both are drawn).
#include <climits>
#include <cmath>

#include "draw_support.h"

namespace {

using namespace drawtest;

struct ShapeCase {
    const char* name;
    Draw draw;
    Picture picture;
};

void RunCases(const std::vector<ShapeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DrawsPicture(c.draw, c.picture));
    }
}

Draw Rect(int32_t x, int32_t y, int32_t w, int32_t h, const ColorRecord* fill, uint32_t lw, const ColorRecord* line,
          int32_t style = 0) {
    return [=](BitmapRecord* b, BitmapRecord** d) { return zelDrawRectangleColor(b, x, y, w, h, fill, lw, line, style, d); };
}

TEST(Rectangle, CoversItsColumnsAndRows) {
    RunCases({
        // Width 0 reaches one column to the left: columns x - 1 and x.
        {"widthZeroFill", Rect(5, 2, 0, 3, &kRed, 1, nullptr),
         {"..........", "..........", "....##....", "....##....", "....##....", "..........", ".........."}},
        {"widthZeroOutline", Rect(5, 2, 0, 3, nullptr, 1, &kRed),
         {"..........", "..........", "....##....", "....##....", "....##....", "..........", ".........."}},
        // A negative width w covers x + w - 1 .. x.
        {"negativeWidth", Rect(5, 1, -3, 2, &kRed, 1, nullptr),
         {"..........", ".#####....", ".#####....", "..........", "..........", "..........", ".........."}},
        // A negative height h covers y + h - 1 .. y.
        {"negativeHeight", Rect(2, 4, 2, -2, &kRed, 1, nullptr),
         {"..........", "..##......", "..##......", "..##......", "..##......", "..........", ".........."}},
        // Both colours on one pixel: the outline is drawn last.
        {"onePixel", Rect(3, 3, 1, 1, &kRed, 1, &kBlue),
         {"..........", "..........", "..........", "...+......", "..........", "..........", ".........."}},
        {"fillAndOutline", Rect(2, 1, 5, 4, &kRed, 1, &kBlue),
         {"..........", "..+++++...", "..+###+...", "..+###+...", "..+++++...", "..........", ".........."}},
        {"clippedFill", Rect(-3, 5, 100, 50, &kRed, 1, nullptr),
         {"..........", "..........", "..........", "..........", "..........", "##########", "##########"}},
        {"cornersBeyondTheRange", Rect(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, &kRed, 13, &kBlue),
         {"..........", "..........", "..........", "..........", "..........", "..........", ".........."}},
        {"fromTheFarLeft", Rect(INT32_MIN, 2, INT32_MAX, 2, &kRed, 1, nullptr),
         {"..........", "..........", "..........", "..........", "..........", "..........", ".........."}},
    });
}

TEST(Rectangle, SidesRestartTheStyleAndWidePensIgnoreIt) {
    // Style 2 (3 off, 3 on) from each corner in drawing order: top to the
    // right, right side down, bottom to the left, left side up.
    RunCases({
        {"styledSides", Rect(1, 1, 8, 8, nullptr, 1, &kRed, 2),
         {"..........", "....###...", "..........", ".#........", ".#......#.", ".#......#.", "........#.",
          "..........", "...###....", ".........."}},
        {"width3", Rect(1, 1, 8, 6, nullptr, 3, &kRed, 3),
         {".########..", "##########.", "##########.", "###....###.", "###....###.", "##########.", "##########.",
          ".########..", "..........."}},
    });
}

TEST(Polyline, OpenChainWhoseSegmentsStartTheirOwnPattern) {
    const std::vector<ZelPoint> corner = {{0, 0}, {9, 0}, {9, 9}};
    const std::vector<ZelPoint> open = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    RunCases({
        {"dashes",
         [&](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolylineColor(b, corner.data(), 3, 1, &kRed, 1, d); },
         {"......####..", "............", "............", "............", "............", "............", ".........#..",
          ".........#..", ".........#..", ".........#..", "............", "............"}},
        {"notClosed",
         [&](BitmapRecord* b, BitmapRecord** d) { return zelDrawPolylineColor(b, open.data(), 4, 1, &kRed, 0, d); },
         {".......", ".#####.", ".....#.", ".....#.", ".#####.", "......."}},
    });
}

Draw Polygon(const std::vector<ZelPoint>& points, const ColorRecord* fill, const ColorRecord* line, uint32_t lw = 1) {
    return [=](BitmapRecord* b, BitmapRecord** d) {
        return zelDrawPolygonColor(b, points.data(), static_cast<int32_t>(points.size()), fill, lw, line, 0, d);
    };
}

TEST(Polygon, EvenOddScanLeavesTheTopRowToTheOutline) {
    const std::vector<ZelPoint> triangle = {{0, 0}, {10, 10}, {0, 10}};
    // The same corners: listed with a horizontal first side they are filled
    // as a rectangle (row 1 included); in the other order they are scanned.
    const std::vector<ZelPoint> asRectangle = {{2, 6}, {8, 6}, {8, 1}, {2, 1}};
    const std::vector<ZelPoint> scanned = {{2, 6}, {2, 1}, {8, 1}, {8, 6}};
    const Picture rectangleFill = {"...........", "..#######..", "..#######..", "..#######..",
                                   "..#######..", "..#######..", "..#######..", "..........."};
    const Picture scannedFill = {"...........", "...........", "..#######..", "..#######..",
                                 "..#######..", "..#######..", "..#######..", "..........."};
    const Picture outlined = {"...........", "..+++++++..", "..+#####+..", "..+#####+..",
                              "..+#####+..", "..+#####+..", "..+++++++..", "..........."};
    RunCases({
        {"triangle", Polygon(triangle, &kRed, nullptr),
         {"............", "##..........", "###.........", "####........", "#####.......", "######......",
          "#######.....", "########....", "#########...", "##########..", "###########.", "............"}},
        {"rectangleFill", Polygon(asRectangle, &kRed, nullptr), rectangleFill},
        {"scannedFill", Polygon(scanned, &kRed, nullptr), scannedFill},
        {"rectangleOutlined", Polygon(asRectangle, &kRed, &kBlue), outlined},
        {"scannedOutlined", Polygon(scanned, &kRed, &kBlue), outlined},
    });
}

TEST(Polygon, SelfIntersectionsFollowTheEvenOddRule) {
    const std::vector<ZelPoint> bowTie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    // The square traversed twice: winding number 2 inside, so even-odd leaves
    // the inside empty and only the two vertical edges' columns are filled.
    const std::vector<ZelPoint> twice = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    RunCases({
        {"bowTie", Polygon(bowTie, &kRed, nullptr),
         {"...........", "##.......##", "###.....###", "####...####", "#####.#####", "###########", "#####.#####",
          "####...####", "###.....###", "##.......##", "#.........#"}},
        {"woundTwice", Polygon(twice, &kRed, nullptr),
         {"...........", "#.........#", "#.........#", "#.........#", "#.........#", "#.........#", "#.........#",
          "#.........#", "#.........#", "#.........#", "#.........#"}},
    });
}

// Vertices at the ends of the 32-bit range: the crossing products need more
// than 64 bits; the result is the small triangle's (plus row 0, whose crossing
// lies at x = 0), and the outline is the main diagonal.
TEST(Polygon, VerticesAtTheEndsOfTheRange) {
    const std::vector<ZelPoint> huge = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    RunCases({
        {"fill", Polygon(huge, &kRed, nullptr), {"#.......", "##......", "###.....", "####....", "#####...", "######.."}},
        {"fillAndOutline", Polygon(huge, &kRed, &kBlue),
         {"+.......", "#+......", "##+.....", "###+....", "####+...", "#####+.."}},
    });
}

Draw Circle(int32_t x, int32_t y, int32_t r, const ColorRecord* fill, const ColorRecord* line, uint32_t lw = 1,
            int32_t style = 0) {
    return [=](BitmapRecord* b, BitmapRecord** d) { return zelDrawCircleColor(b, x, y, r, fill, lw, line, style, d); };
}

TEST(Circle, MidpointStepsMirroredEightWays) {
    const Picture empty = Points(11, 11, {});
    RunCases({
        {"radius3Outline", Circle(5, 5, 3, nullptr, &kRed),
         {"...........", "...........", "....###....", "...#...#...", "..#.....#..", "..#.....#..", "..#.....#..",
          "...#...#...", "....###....", "...........", "..........."}},
        {"radius3Fill", Circle(5, 5, 3, &kRed, nullptr),
         {"...........", "...........", "....###....", "...#####...", "..#######..", "..#######..", "..#######..",
          "...#####...", "....###....", "...........", "..........."}},
        {"radius3Both", Circle(5, 5, 3, &kRed, &kBlue),
         {"...........", "...........", "....+++....", "...+###+...", "..+#####+..", "..+#####+..", "..+#####+..",
          "...+###+...", "....+++....", "...........", "..........."}},
        {"radius1Outline", Circle(5, 5, 1, nullptr, &kRed), Points(11, 11, {{5, 4}, {4, 5}, {6, 5}, {5, 6}})},
        {"radius1Fill", Circle(5, 5, 1, &kRed, nullptr), Points(11, 11, {{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}})},
        {"radius0Fill", Circle(5, 5, 0, &kRed, nullptr), Points(11, 11, {{5, 5}})},
        {"radius0Outline", Circle(5, 5, 0, nullptr, &kRed), Points(11, 11, {{5, 5}})},
        {"radius0Both", Circle(5, 5, 0, &kBlue, &kRed), Points(11, 11, {{5, 5}})},
        {"radiusMinus1", Circle(5, 5, -1, &kRed, &kBlue), empty},
        {"radiusMin", Circle(5, 5, INT32_MIN, &kRed, &kBlue), empty},
        // Clipped row by row at the top-left corner.
        {"clippedFill", Circle(0, 0, 3, &kRed, nullptr),
         {"####.......", "####.......", "###........", "##.........", "...........", "...........", "...........",
          "...........", "...........", "...........", "..........."}},
        // Centre offsets beyond the 32-bit range.
        {"farCorner", Circle(INT32_MAX, INT32_MAX, 100, &kRed, &kBlue, 13), empty},
        {"nearCorner", Circle(INT32_MIN, INT32_MIN, 100, &kRed, &kBlue, 1, 2), empty},
    });
}

// A styled thin outline runs its pattern once around the circumference,
// clockwise from the top point, one phase step per outline pixel.
TEST(Circle, StyledThinOutlinesShowTheirPattern) {
    RunCases({
        // Style 1: the six-step gap removes the three pixels clockwise after
        // the top point (phases 1 to 5; the top point itself ends the loop at 23).
        {"style1", Circle(5, 5, 3, nullptr, &kRed, 1, 1),
         {"...........", "...........", "....##.....", "...#.......", "..#........", "..#.....#..", "..#.....#..",
          "...#...#...", "....###....", "...........", "..........."}},
        // Style 2: gaps at phases 0-2, 6-8, 12-14 and 18-20.
        {"style2", Circle(5, 5, 3, nullptr, &kRed, 0, 2),
         {"...........", "...........", "....##.....", "...#...#...", "........#..", "..#.....#..", "..#........",
          "...#...#...", ".....##....", "...........", "..........."}},
        // Width 2 ignores the style: the solid outline, each dot a 2 x 2 stamp.
        {"width2", Circle(5, 5, 1, nullptr, &kRed, 2, 4),
         {"...........", "...........", "...........", "....##.....", "...####....", "...####....", "....##.....",
          "...........", "...........", "...........", "..........."}},
    });
}

// Large radii: every pixel within radius - 1 of the centre is filled and none
// beyond radius + 1, for a whole circle and for the top of a huge one.
TEST(Circle, LargeRadiiStayRound) {
    struct Big {
        int32_t w, h, cx, cy, r;
    };
    for (const Big& c : {Big{131, 131, 65, 65, 60}, Big{40, 12, 20, 50005, 50000}}) {
        SCOPED_TRACE(c.r);
        Bitmap b = zeltest::MakeBitmap(PX_GREY, c.w, c.h, 4);
        ASSERT_EQ(zelDrawCircleColor(b.get(), c.cx, c.cy, c.r, &kWhite, 1, nullptr, 0, nullptr), 0);
        const uint8_t pen = PenBytes(b.get(), kWhite)[0];
        int filled = 0;
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                const double d = std::hypot(double(x - c.cx), double(y - c.cy));
                const bool on = *zeltest::PixelAt(b.get(), x, y) == pen;
                filled += on;
                if (d <= c.r - 1) {
                    EXPECT_TRUE(on) << x << "," << y;
                }
                if (d > c.r + 1) {
                    EXPECT_FALSE(on) << x << "," << y;
                }
            }
        EXPECT_GT(filled, 0);
    }
}

}  // namespace
