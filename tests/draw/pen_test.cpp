// SPDX-License-Identifier: MIT
// The pen: width masks, line styles and the widths that draw single pixels.
#include <cstring>

#include "draw/pen.h"
#include "draw_support.h"

namespace {

using namespace drawtest;

// Every mask is a round stamp: '0'/'1' only, w characters per row, w rows (one
// fewer for widths 4 and 6), each row and the set of rows mirror-symmetric, and
// its widest row spans the whole width. Catches a mistyped row of the table.
TEST(PenMaskTable, EveryMaskIsASymmetricRoundStamp) {
    for (uint32_t w = 2; w <= 13; ++w) {
        SCOPED_TRACE(w);
        const std::string mask = zel::draw::PenMask(w);
        const size_t rows = (w == 4 || w == 6) ? w - 1 : w;
        ASSERT_EQ(mask.size(), rows * w);
        ASSERT_EQ(mask.find_first_not_of("01"), std::string::npos);
        bool full = false;
        for (size_t r = 0; r < rows; ++r) {
            const std::string row = mask.substr(r * w, w);
            EXPECT_EQ(row, std::string(row.rbegin(), row.rend())) << "row " << r;
            EXPECT_EQ(row, mask.substr((rows - 1 - r) * w, w)) << "row " << r;
            EXPECT_NE(row.find('1'), std::string::npos) << "row " << r;
            full = full || row == std::string(w, '1');
        }
        EXPECT_TRUE(full);
        if (w >= 3) {
            EXPECT_EQ(mask[0], '0');  // rounded corners
        }
    }
}

struct DotCase {
    const char* name;
    uint32_t width;
    Picture picture;
};

// A dot at (3, 3): widths 2 to 13 stamp their mask, an even width reaching one
// pixel further up and left; 0, 1 and every width above 13 plot one pixel.
TEST(PenDot, WidthsStampTheirMaskAroundTheCentre) {
    const Picture single = {".......", ".......", ".......", "...#...", ".......", ".......", "......."};
    const std::vector<DotCase> cases = {
        {"width0", 0, single},
        {"width1", 1, single},
        {"width14", 14, single},
        {"widthMax", 0xFFFFFFFFu, single},
        {"width2", 2, {".......", ".......", "..##...", "..##...", ".......", ".......", "......."}},
        {"width3", 3, {".......", ".......", "...#...", "..###..", "...#...", ".......", "......."}},
        // The width-4 mask has three rows: nothing in the row below the centre.
        {"width4", 4, {".......", "..##...", ".####..", "..##...", ".......", ".......", "......."}},
        {"width5", 5, {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}},
        {"width6", 6, {".####..", "######.", "######.", "######.", ".####..", ".......", "......."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DrawsPicture(
            [&](BitmapRecord* b, BitmapRecord** d) { return zelDrawPointColor(b, 3, 3, c.width, &kRed, d); },
            c.picture));
    }
}

// The styles along a thin line of 48 steps (two periods), written from their
// runs: every style begins with a gap.
TEST(LineStyle, ThinLinesFollowTheStylePatternFromTheirStart) {
    auto twice = [](const std::string& s) { return Picture{s + s}; };
    const std::vector<std::pair<int32_t, Picture>> cases = {
        {0, twice("########################")},
        {1, twice("......##################")},
        {2, twice("...###...###...###...###")},
        {3, twice("......###......#########")},
        {4, twice("...###...###...#########")},
    };
    for (const auto& entry : cases) {
        // (Named copies: C++17 lambdas cannot capture structured bindings.)
        const int32_t style = entry.first;
        const Picture& picture = entry.second;
        SCOPED_TRACE(style);
        for (uint32_t width : {0u, 1u}) {
            EXPECT_TRUE(DrawsPicture(
                [&](BitmapRecord* b, BitmapRecord** d) {
                    return zelDrawLineColor(b, 0, 0, 47, 0, width, &kRed, style, d);
                },
                picture));
        }
        // The same line drawn backwards starts its pattern at its own start.
        Picture reversed = picture;
        reversed[0] = std::string(picture[0].rbegin(), picture[0].rend());
        EXPECT_TRUE(DrawsPicture(
            [&](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 47, 0, 0, 0, 1, &kRed, style, d); },
            reversed));
    }
}

// Wider pens ignore the style: width 3 stamps its plus at every step, width 14
// is a solid line one pixel wide.
TEST(LineStyle, WidePensDrawSolid) {
    EXPECT_TRUE(DrawsPicture(
        [](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 2, 3, 8, 3, 3, &kRed, 2, d); },
        {"...........", "...........", "..#######..", ".#########.", "..#######..", "...........", "..........."}));
    EXPECT_TRUE(DrawsPicture(
        [](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 1, 1, 6, 1, 14, &kRed, 1, d); },
        {"........", ".######.", "........"}));
}

}  // namespace
