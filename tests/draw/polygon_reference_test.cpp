// SPDX-License-Identifier: MIT
// The library's polygon fill against the literal scan of every row from the
// smallest to the largest vertex y, on random polygons reaching past every
// edge, on every byte pixel type, odd sizes, padded rows and both origins.
#include <random>

#include "draw_support.h"
#include "support/threads.h"
#include "reference/draw_polygon.h"

namespace {

using namespace drawtest;

TEST(PolygonReference, FillMatchesTheLiteralScan) {
    zeltest::ForEachThreadCount([&] {
        std::mt19937 rng(2024);
        struct Size {
            int32_t w, h;
        };
        for (uint16_t type : zeltest::kBytePixelTypes)
            for (const Size s : {Size{1, 1}, Size{7, 5}, Size{13, 17}, Size{32, 9}})
                for (bool bottomUp : {false, true})
                    for (int round = 0; round < 12; ++round) {
                        const uint16_t align = round % 2 ? 4 : 1;
                        Bitmap lib = zeltest::RandomBitmap(type, s.w, s.h, rng(), align, bottomUp);
                        Bitmap ref = zeltest::Clone(lib.get());
                        std::uniform_int_distribution<int32_t> x(-12, s.w + 12), y(-12, s.h + 12);
                        std::vector<ZelPoint> points(3 + rng() % 7);
                        for (ZelPoint& p : points) p = {x(rng), y(rng)};
                        if (round == 11) {  // the rectangle rule
                            const int32_t x0 = x(rng), x1 = x(rng), y0 = y(rng), y1 = y(rng);
                            points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                        }
                        ASSERT_EQ(zelDrawPolygonColor(lib.get(), points.data(), static_cast<int32_t>(points.size()),
                                                      &kRed, 1, nullptr, 0, nullptr),
                                  0);
                        zelref::FillPolygon(ref.get(), points, PenBytes(ref.get(), kRed).data());
                        ASSERT_EQ(zeltest::RawBytes(lib.get()), zeltest::RawBytes(ref.get()))
                            << zeltest::CaseName(type, s.w, s.h, align, bottomUp) << " round " << round;
                    }
    });
}

}  // namespace
