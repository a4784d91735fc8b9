// SPDX-License-Identifier: MIT
#include "reference/draw_polygon.h"

#include <algorithm>
#include <cstring>

namespace zelref {
namespace {

// Fills a polygon with horizontal spans: FillPolygon collects where the sides cross each row,
// sorts the crossings and passes them in pairs to Span, which clips them to the bitmap and copies
// the pen into each pixel.
void Span(BitmapRecord* b, int64_t x1, int64_t y, int64_t x2, const uint8_t* pen) {
    if (x1 < 0)
        x1 = 0;
    else if (x1 >= b->Width)
        return;
    if (x2 < 0) return;
    if (x2 >= b->Width) x2 = b->Width - 1;
    // In a bottom-up bitmap of height 10, y = 0 lies in memory row 9.
    const int64_t row = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    if (row < 0 || row >= b->Height) return;
    for (int64_t x = x1; x <= x2; ++x)
        std::memcpy(b->Data + row * b->BytesPerLine + x * b->BytesPerPixel, pen, b->BytesPerPixel);
}

}  // namespace

void FillPolygon(BitmapRecord* b, const std::vector<ZelPoint>& p, const uint8_t* pen) {
    const size_t n = p.size();
    // This branch fills both the first and the last row, whereas the scan below finds no crossing
    // at the smallest y.
    if (n == 4 && p[0].X == p[3].X && p[1].X == p[2].X && p[0].Y == p[1].Y && p[2].Y == p[3].Y) {
        for (int64_t y = std::min(p[0].Y, p[2].Y); y <= std::max(p[0].Y, p[2].Y); ++y)
            Span(b, std::min(p[0].X, p[1].X), y, std::max(p[0].X, p[1].X), pen);
        return;
    }
    // Needs at least one point.
    int64_t ymin = p[0].Y, ymax = p[0].Y;
    for (const ZelPoint& q : p) {
        ymin = std::min<int64_t>(ymin, q.Y);
        ymax = std::max<int64_t>(ymax, q.Y);
    }
    std::vector<ZelPoint> closed = p;
    closed.push_back(p[0]);
    for (int64_t y = ymin; y <= ymax; ++y) {
        std::vector<int64_t> xs;
        for (size_t i = 0; i < n; ++i) {
            ZelPoint lo = closed[i], hi = closed[i + 1];
            if (lo.Y > hi.Y) std::swap(lo, hi);
            // Leaving out the lower y counts a vertex shared by two stacked sides once, and skips
            // horizontal sides, which would divide by zero.
            if (lo.Y < y && y <= hi.Y)
                xs.push_back(lo.X + (int64_t{hi.X} - lo.X) * (y - lo.Y) / (int64_t{hi.Y} - lo.Y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) Span(b, xs[k], y, xs[k + 1], pen);
    }
}

}  // namespace zelref
