// SPDX-License-Identifier: MIT
#include "reference/draw_segment.h"

#include <cstdlib>

namespace zelref {

using zel::draw::DrawPenDot;

// Draws a line in two stages: the ends are moved to the bitmap's edges, then the longer axis
// advances a pixel at a time while the other coordinate accumulates a slope. The end is clipped
// against the start as already moved, so the order of the clipping steps affects the rounding. The
// style position counts from the clipped start.
void DrawSegment(BitmapRecord* b, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t width,
                 const zel::draw::Pen& pen, int32_t style) {
    if (x0 == x1 && y0 == y1) {
        DrawPenDot(b, x0, y0, pen, width, style, 0);
        return;
    }
    const int64_t W = b->Width, H = b->Height;
    int64_t xa = x0, ya = y0;
    if (x0 < 0) {
        if (x1 < 0) return;
        // From (-4, 0) to (6, 10) this gives ya = 4. The divisor cannot be 0, since x1 is not
        // negative here.
        ya = y0 - (y1 - y0) * x0 / (x1 - x0);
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
    int64_t xb = x1, yb = y1;
    if (xb < 0) {
        // Guards the division below.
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
    if (xa == xb && ya == yb) {
        DrawPenDot(b, x0, y0, pen, width, style, 0);
        return;
    }
    const int64_t dx = xb - xa, dy = yb - ya;
    int64_t phase = 0;
    if (std::llabs(dx) > std::llabs(dy)) {
        const int64_t sx = xb > xa ? 1 : -1, slope = dy * 8192 / std::llabs(dx);
        // The added 4096 is half a unit of 8192, so dividing rounds to the nearest row: from (0,0)
        // to (4,1) the slope is 2048 and the rows are 0, 0, 1, 1, 1.
        int64_t acc = ya * 8192 + 4096, x = xa;
        DrawPenDot(b, xa, ya, pen, width, style, phase);
        while (x != xb) {
            x += sx;
            acc += slope;
            DrawPenDot(b, x, acc / 8192, pen, width, style, ++phase);
        }
    } else {
        // An exact diagonal comes here too. dy cannot be 0, as the case of equal ends has already
        // returned.
        const int64_t sy = yb > ya ? 1 : -1, slope = dx * 8192 / std::llabs(dy);
        int64_t acc = xa * 8192 + 4096, y = ya;
        DrawPenDot(b, xa, ya, pen, width, style, phase);
        while (y != yb) {
            y += sy;
            acc += slope;
            DrawPenDot(b, acc / 8192, y, pen, width, style, ++phase);
        }
    }
}

}  // namespace zelref
