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
    std::mt19937 rng(77);
    struct Size {
        int32_t w, h;
    };
    const uint32_t widths[] = {0, 1, 2, 3, 4, 5, 8, 9, 13, 14};
    for (uint16_t type : zeltest::kBytePixelTypes)
        for (const Size s : {Size{1, 1}, Size{9, 6}, Size{23, 31}})
            for (bool bottomUp : {false, true})
                for (int round = 0; round < 40; ++round) {
                    const uint16_t align = round % 2 ? 4 : 1;
                    Bitmap lib = zeltest::RandomBitmap(type, s.w, s.h, rng(), align, bottomUp);
                    Bitmap ref = zeltest::Clone(lib.get());
                    // Ends near the bitmap, or far enough that most steps fall outside.
                    const int32_t spread = round % 3 == 0 ? 5000 : 20;
                    std::uniform_int_distribution<int32_t> x(-spread, s.w + spread), y(-spread, s.h + spread);
                    const int32_t x0 = x(rng), y0 = y(rng), x1 = x(rng), y1 = y(rng);
                    const uint32_t width = widths[rng() % 10];
                    const int32_t style = static_cast<int32_t>(rng() % 5);
                    ASSERT_EQ(zelDrawLineColor(lib.get(), x0, y0, x1, y1, width, &kRed, style, nullptr), 0);
                    zel::draw::Pen pen{};
                    const std::vector<uint8_t> bytes = PenBytes(ref.get(), kRed);
                    std::copy(bytes.begin(), bytes.end(), pen.bytes);
                    pen.size = ref->BytesPerPixel;
                    zelref::DrawSegment(ref.get(), x0, y0, x1, y1, width, pen, width <= 1 ? style : 0);
                    ASSERT_EQ(zeltest::RawBytes(lib.get()), zeltest::RawBytes(ref.get()))
                        << zeltest::CaseName(type, s.w, s.h, align, bottomUp) << ": (" << x0 << "," << y0 << ")-("
                        << x1 << "," << y1 << ") width " << width << " style " << style;
                }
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
