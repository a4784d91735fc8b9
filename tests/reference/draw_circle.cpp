// SPDX-License-Identifier: MIT
#include "reference/draw_circle.h"

namespace zelref {
namespace {

using zel::draw::DrawPenDot;
using zel::draw::FillSpan;

// Draws circles from one octant: MidpointSteps walks it in integers and passes each step number
// and offset pair to a callback, which FillCircle turns into four horizontal spans and
// OutlineCircle into eight pen dots. A styled outline walks twice, because the pattern position in
// each octant depends on the total number of steps.
template <typename F>
void MidpointSteps(int64_t radius, F&& emit) {
    // The sign of d decides whether y stays or drops. Radius 3 gives (0,3), (1,3), (2,2); radius 0
    // gives one step and a negative radius none.
    int64_t i = 0, y = radius, d = 1 - radius;
    for (int64_t s = 0; y >= i; ++s) {
        emit(s, i, y);
        if (d < 0) {
            d = d + 2 * i + 3;
        } else {
            // Needs the old y and i, so both change only afterwards.
            d = d + 2 * (i - y) + 5;
            y = y - 1;
        }
        i = i + 1;
    }
}

}  // namespace

void FillCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, const zel::draw::Pen& pen) {
    MidpointSteps(radius, [&](int64_t, int64_t i, int64_t y) {
        FillSpan(b, cx - i, cy + y, cx + i, pen);
        FillSpan(b, cx - i, cy - y, cx + i, pen);
        FillSpan(b, cx - y, cy - i, cx + y, pen);
        FillSpan(b, cx - y, cy + i, cx + y, pen);
    });
}

void OutlineCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, uint32_t width,
                   const zel::draw::Pen& pen, int32_t style) {
    if (style == 0 || zel::draw::IsMaskWidth(width)) {
        MidpointSteps(radius, [&](int64_t, int64_t i, int64_t y) {
            DrawPenDot(b, cx + i, cy + y, pen, width, style, 0);
            DrawPenDot(b, cx - i, cy + y, pen, width, style, 0);
            DrawPenDot(b, cx + i, cy - y, pen, width, style, 0);
            DrawPenDot(b, cx - i, cy - y, pen, width, style, 0);
            DrawPenDot(b, cx + y, cy + i, pen, width, style, 0);
            DrawPenDot(b, cx - y, cy + i, pen, width, style, 0);
            DrawPenDot(b, cx + y, cy - i, pen, width, style, 0);
            DrawPenDot(b, cx - y, cy - i, pen, width, style, 0);
        });
        return;
    }
    int64_t n = 0;
    MidpointSteps(radius, [&](int64_t, int64_t, int64_t) { ++n; });
    MidpointSteps(radius, [&](int64_t s, int64_t i, int64_t y) {
        // The octants follow one another around the circle, so every second one runs from the
        // diagonal back to the axis. With n = 3 the first takes positions 0 to 2 and the second 3
        // to 5, starting at its last step.
        const int64_t forward = s, backward = n - 1 - s;
        DrawPenDot(b, cx + i, cy - y, pen, width, style, 0 * n + forward);
        DrawPenDot(b, cx + y, cy - i, pen, width, style, 1 * n + backward);
        DrawPenDot(b, cx + y, cy + i, pen, width, style, 2 * n + forward);
        DrawPenDot(b, cx + i, cy + y, pen, width, style, 3 * n + backward);
        DrawPenDot(b, cx - i, cy + y, pen, width, style, 4 * n + forward);
        DrawPenDot(b, cx - y, cy + i, pen, width, style, 5 * n + backward);
        DrawPenDot(b, cx - y, cy - i, pen, width, style, 6 * n + forward);
        DrawPenDot(b, cx - i, cy - y, pen, width, style, 7 * n + backward);
    });
}

}  // namespace zelref
