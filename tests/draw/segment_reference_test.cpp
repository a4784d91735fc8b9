// SPDX-License-Identifier: MIT
// The library's segments (which skip the steps that cannot reach the bitmap)
// against the literal step-by-step walk, on random segments from near the
// bitmap to thousands of pixels away, every pen width class and style, every
// byte pixel type, odd sizes, padded rows and both origins.
#include <random>

#include "draw_support.h"
#include "reference/draw_segment.h"

namespace {

using namespace drawtest;

TEST(SegmentReference, LinesMatchTheLiteralWalk) {
    const uint32_t widths[] = {0, 1, 2, 3, 4, 5, 8, 9, 13, 14};
    ForRandomCanvases(77, [&](BitmapRecord* lib, BitmapRecord* ref, std::mt19937& rng, int round,
                              const std::string& name) {
        // Ends near the bitmap, or far enough that most steps fall outside.
        const int32_t spread = round % 3 == 0 ? 5000 : 20;
        std::uniform_int_distribution<int32_t> x(-spread, lib->Width + spread), y(-spread, lib->Height + spread);
        const int32_t x0 = x(rng), y0 = y(rng), x1 = x(rng), y1 = y(rng);
        const uint32_t width = widths[rng() % 10];
        const int32_t style = static_cast<int32_t>(rng() % 5);
        ASSERT_EQ(zelDrawLineColor(lib, x0, y0, x1, y1, width, &kRed, style, nullptr), 0);
        zelref::DrawSegment(ref, x0, y0, x1, y1, width, ReferencePen(ref, kRed), width <= 1 ? style : 0);
        ASSERT_EQ(zeltest::RawBytes(lib), zeltest::RawBytes(ref))
            << name << ": (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") width " << width << " style "
            << style;
    });
}

// A segment whose clipped start lies hundreds of millions of steps outside
// the bitmap: on 21 x 2 the first clip truncates to y = -1, the second moves
// the start to (412653823, 0), and the end is clipped to (20, 0). Only the last
// step lands inside, at phase 412653803 (11 in the period: on for style 2, off
// for style 3); it is reached without walking the steps before it.
TEST(SegmentReference, FarClippedStartsCostNoMoreThanTheBitmap) {
    for (const auto& [style, drawn] : std::vector<std::pair<int32_t, bool>>{{0, true}, {2, true}, {3, false}}) {
        SCOPED_TRACE(style);
        EXPECT_TRUE(DrawsPicture(
            [style = style](BitmapRecord* b, BitmapRecord** d) {
                return zelDrawLineColor(b, -1, -1, 825307647, 1, 1, &kRed, style, d);
            },
            drawn ? Points(21, 2, {{20, 0}}) : Points(21, 2, {})));
    }
}

}  // namespace
