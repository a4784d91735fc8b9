// SPDX-License-Identifier: MIT
// The library's circles (which walk only the steps that can reach the bitmap)
// against the literal walk over every step, on random circles: centres on the
// bitmap and thousands of pixels away, radii from 0 past the bitmap's size to
// far beyond it, fill alone, outline alone and both, every pen width class and
// style, every byte pixel type, odd sizes, padded rows and both origins.
#include <random>

#include "draw_support.h"
#include "reference/draw_circle.h"

namespace {

using namespace drawtest;

const ColorRecord kBlue{10, 60, 230, 255};

TEST(CircleReference, CirclesMatchTheLiteralWalk) {
    const uint32_t widths[] = {0, 1, 2, 3, 4, 5, 8, 9, 13, 14};
    ForRandomCanvases(2027, [&](BitmapRecord* lib, BitmapRecord* ref, std::mt19937& rng, int round,
                                const std::string& name) {
        const int32_t spread = round % 3 == 0 ? 3000 : 15;
        std::uniform_int_distribution<int32_t> x(-spread, lib->Width + spread), y(-spread, lib->Height + spread);
        const int32_t cx = x(rng), cy = y(rng);
        const int32_t radii[] = {static_cast<int32_t>(rng() % 4), static_cast<int32_t>(rng() % 40),
                                 static_cast<int32_t>(rng() % 6000) - 3};
        const int32_t radius = radii[round % 3];
        const uint32_t width = widths[rng() % 10];
        const int32_t style = width <= 1 ? static_cast<int32_t>(rng() % 5) : 0;
        const int parts = round % 3;  // 0 fill, 1 outline, 2 both
        const ColorRecord* fill = parts != 1 ? &kBlue : nullptr;
        const ColorRecord* line = parts != 0 ? &kRed : nullptr;
        ASSERT_EQ(zelDrawCircleColor(lib, cx, cy, radius, fill, width, line, style, nullptr), 0);
        if (fill) zelref::FillCircle(ref, cx, cy, radius, ReferencePen(ref, kBlue));
        if (line) zelref::OutlineCircle(ref, cx, cy, radius, width, ReferencePen(ref, kRed), style);
        ASSERT_EQ(zeltest::RawBytes(lib), zeltest::RawBytes(ref))
            << name << ": centre (" << cx << "," << cy << ") radius " << radius << " width " << width << " style "
            << style << " parts " << parts;
    });
}

// Radii whose walks are long: a circle through the bitmap, one around it and
// one whose arc only grazes a corner, with a styled outline whose phases count
// every step of the circumference.
TEST(CircleReference, LargeRadiiMatchTheLiteralWalk) {
    struct Case {
        int32_t cx, cy, radius;
        uint32_t width;
        int32_t style;
    };
    const Case cases[] = {
        {10, 10, 200000, 1, 3}, {-150000, 7, 150007, 0, 2}, {5, -300000, 300004, 5, 0},
        {-212132, -212132, 300000, 1, 1}, {12, 9, 250000, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        Bitmap lib = zeltest::RandomBitmap(PX_RGB, 25, 19, 3, 4, false);
        Bitmap ref = zeltest::Clone(lib.get());
        ASSERT_EQ(zelDrawCircleColor(lib.get(), c.cx, c.cy, c.radius, &kBlue, c.width, &kRed, c.style, nullptr), 0);
        zelref::FillCircle(ref.get(), c.cx, c.cy, c.radius, ReferencePen(ref.get(), kBlue));
        zelref::OutlineCircle(ref.get(), c.cx, c.cy, c.radius, c.width, ReferencePen(ref.get(), kRed), c.style);
        EXPECT_EQ(zeltest::RawBytes(lib.get()), zeltest::RawBytes(ref.get()));
    }
}

// The largest radius over a small bitmap: the literal walk would take about
// 1.5 x 10^9 steps (minutes); the library's walk visits only the steps near
// the bitmap. The centre pixel lies inside the circle (filled), the corners of
// a bitmap at the top of the circle show the arc.
TEST(CircleReference, LargestRadiusDrawsTheVisiblePart) {
    Bitmap b = zeltest::MakeBitmap(PX_GREY, 8, 8);
    ASSERT_EQ(zelDrawCircleColor(b.get(), 4, 4, INT32_MAX, &kRed, 1, nullptr, 0, nullptr), 0);
    const uint8_t red = PenBytes(b.get(), kRed)[0];
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(*zeltest::PixelAt(b.get(), x, y), red) << x << "," << y;
    // The top point of the circle is (4, 4 - INT32_MAX): a circle centred
    // INT32_MAX - 2 rows below row 2 has its top point at (4, 2).
    Bitmap arc = zeltest::MakeBitmap(PX_GREY, 9, 5);
    ASSERT_EQ(zelDrawCircleColor(arc.get(), 4, INT32_MAX, INT32_MAX - 2, nullptr, 1, &kRed, 0, nullptr), 0);
    EXPECT_EQ(*zeltest::PixelAt(arc.get(), 4, 2), red);
    EXPECT_EQ(*zeltest::PixelAt(arc.get(), 4, 1), 0);
    EXPECT_EQ(*zeltest::PixelAt(arc.get(), 4, 3), 0);
}

}  // namespace
