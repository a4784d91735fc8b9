// Segments: integer clipping of both ends against the bitmap, then stepping
// along the major axis with the minor coordinate in fixed point (13 fraction
// bits); and chains of segments.
#include "pen.h"

namespace zel {
namespace draw {
namespace {

constexpr int64_t kOne = 8192;   // 1.0 in the 13-bit fixed point
constexpr int64_t kHalf = 4096;  // the minor coordinate starts half a pixel in

// The clipping formulas multiply a coordinate difference by a coordinate. After
// an extrapolation (an end clipped against a start that itself lies outside the
// bitmap) an intermediate end coordinate can exceed 64 bits, so the clipping is
// computed in 128 bits; the clipped points it yields lie within the range of the
// inputs and the bitmap.
using Wide = __int128;

Wide Abs(Wide v) { return v < 0 ? -v : v; }

}  // namespace

void DrawSegment(BitmapRecord* b, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t width, const Pen& pen,
                 int32_t style) {
    if (x0 == x1 && y0 == y1) {
        DrawPenDot(b, x0, y0, pen, width, style, 0);
        return;
    }
    const Wide W = b->Width, H = b->Height;

    // The start, clipped against the columns, then the rows.
    Wide xa = x0, ya = y0;
    if (x0 < 0) {
        if (x1 < 0) return;
        ya = y0 - Wide(y1 - y0) * x0 / (x1 - x0);
        xa = 0;
    } else if (x0 >= W) {
        if (x1 >= W) return;
        ya = y0 + (W - x0 - 1) * (y1 - y0) / (x1 - x0);
        xa = W - 1;
    }
    if (ya < 0) {
        if (y1 < 0) return;
        xa = xa - (x1 - xa) * ya / (y1 - ya);
        ya = 0;
    } else if (ya >= H) {
        if (y1 >= H) return;
        xa = xa + (H - ya - 1) * (x1 - xa) / (y1 - ya);
        ya = H - 1;
    }

    // The end, clipped against the clipped start. A zero divisor means the
    // segment misses the bitmap.
    Wide xb = x1, yb = y1;
    if (xb < 0) {
        if (xa == xb) return;
        yb = yb - (ya - yb) * xb / (xa - xb);
        xb = 0;
    } else if (xb >= W) {
        if (xa == xb) return;
        yb = yb + (W - xb - 1) * (ya - yb) / (xa - xb);
        xb = W - 1;
    }
    if (yb < 0) {
        if (ya == yb) return;
        xb = xb - (xa - xb) * yb / (ya - yb);
        yb = 0;
    } else if (yb >= H) {
        if (ya == yb) return;
        xb = xb + (H - yb - 1) * (xa - xb) / (ya - yb);
        yb = H - 1;
    }

    // Clipped to a single point: the dot goes to the given start, not to the
    // clipped point (a thin pen outside the bitmap then draws nothing).
    if (xa == xb && ya == yb) {
        DrawPenDot(b, x0, y0, pen, width, style, 0);
        return;
    }

    // Both ends are drawn; the phase counts every step from the clipped start,
    // inside the bitmap or not.
    const Wide dx = xb - xa, dy = yb - ya;
    int64_t phase = 0;
    if (Abs(dx) > Abs(dy)) {
        const int64_t sx = xb > xa ? 1 : -1;
        const int64_t slope = static_cast<int64_t>(dy * kOne / Abs(dx));
        int64_t acc = static_cast<int64_t>(ya) * kOne + kHalf;
        int64_t x = static_cast<int64_t>(xa);
        const int64_t xEnd = static_cast<int64_t>(xb);
        DrawPenDot(b, x, static_cast<int64_t>(ya), pen, width, style, phase);
        while (x != xEnd) {
            x += sx;
            acc += slope;
            DrawPenDot(b, x, acc / kOne, pen, width, style, ++phase);
        }
    } else {
        const int64_t sy = yb > ya ? 1 : -1;
        const int64_t slope = static_cast<int64_t>(dx * kOne / Abs(dy));
        int64_t acc = static_cast<int64_t>(xa) * kOne + kHalf;
        int64_t y = static_cast<int64_t>(ya);
        const int64_t yEnd = static_cast<int64_t>(yb);
        DrawPenDot(b, static_cast<int64_t>(xa), y, pen, width, style, phase);
        while (y != yEnd) {
            y += sy;
            acc += slope;
            DrawPenDot(b, acc / kOne, y, pen, width, style, ++phase);
        }
    }
}

void DrawSegmentChain(BitmapRecord* b, const ZelPoint* points, size_t count, uint32_t width, const Pen& pen,
                      int32_t style) {
    for (size_t i = 0; i + 1 < count; ++i)
        DrawSegment(b, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, width, pen, style);
}

}  // namespace draw
}  // namespace zel
