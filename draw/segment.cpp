// SPDX-License-Identifier: MIT
// Segments: integer clipping of both ends against the bitmap, then stepping
// along the major axis with the minor coordinate in fixed point (13 fraction
// bits); and chains of segments.
#include <algorithm>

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

// The stepping of a segment along its major axis: step k = 0 .. n is drawn at
// major coordinate a0 + k * s and minor coordinate b0 for k = 0, otherwise
// (b0 * 8192 + 4096 + k * slope) / 8192, with phase k: one addition per step.
//
// Only steps whose major coordinate lies in lo .. hi (the bitmap's extent on
// that axis widened by the pen's reach) can put a pixel inside the bitmap, and
// the major coordinate moves monotonically, so the steps before that range are
// skipped in one jump (with the accumulator and phase they would have reached)
// and the loop ends where the range ends. The pixels are those of the full
// loop; a segment clipped to a start far outside the bitmap then costs no more
// than the bitmap is wide.
template <typename Plot>
void StepAlongMajorAxis(int64_t a0, int64_t b0, int64_t n, int64_t s, int64_t slope, int64_t lo, int64_t hi,
                        Plot&& plot) {
    const int64_t first = std::max<int64_t>(0, s > 0 ? lo - a0 : a0 - hi);
    const int64_t last = std::min<int64_t>(n, s > 0 ? hi - a0 : a0 - lo);
    int64_t a = a0 + first * s;
    int64_t acc = b0 * kOne + kHalf + first * slope;
    for (int64_t k = first; k <= last; ++k, a += s, acc += slope) plot(a, k == 0 ? b0 : acc / kOne, k);
}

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
    const int64_t reach = IsMaskWidth(width) ? width / 2 : 0;
    auto dot = [&](int64_t x, int64_t y, int64_t phase) { DrawPenDot(b, x, y, pen, width, style, phase); };
    if (Abs(dx) > Abs(dy)) {
        StepAlongMajorAxis(static_cast<int64_t>(xa), static_cast<int64_t>(ya), static_cast<int64_t>(Abs(dx)),
                           xb > xa ? 1 : -1, static_cast<int64_t>(dy * kOne / Abs(dx)), -reach, b->Width - 1 + reach,
                           [&](int64_t major, int64_t minor, int64_t phase) { dot(major, minor, phase); });
    } else {
        StepAlongMajorAxis(static_cast<int64_t>(ya), static_cast<int64_t>(xa), static_cast<int64_t>(Abs(dy)),
                           yb > ya ? 1 : -1, static_cast<int64_t>(dx * kOne / Abs(dy)), -reach, b->Height - 1 + reach,
                           [&](int64_t major, int64_t minor, int64_t phase) { dot(minor, major, phase); });
    }
}

void DrawSegmentChain(BitmapRecord* b, const ZelPoint* points, size_t count, uint32_t width, const Pen& pen,
                      int32_t style) {
    for (size_t i = 0; i + 1 < count; ++i)
        DrawSegment(b, points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, width, pen, style);
}

}  // namespace draw
}  // namespace zel
