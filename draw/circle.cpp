// zelDrawCircleColor: midpoint stepping over one octant, mirrored eight ways,
// for the fill (spans) and the outline (pen dots).
#include "pen.h"
#include "zel.h"

namespace zel {
namespace draw {
namespace {

// The midpoint stepping: emit(s, i, y) for the steps s = 0, 1, ... of the
// octant from (0, radius) to the diagonal. A negative radius has no steps. In
// 64 bits: the decision value and the centre offsets leave the 32-bit range for
// radii and centres near its ends.
template <typename F>
void MidpointSteps(int64_t radius, F&& emit) {
    int64_t i = 0, y = radius, d = 1 - radius;
    for (int64_t s = 0; y >= i; ++s) {
        emit(s, i, y);
        if (d < 0) {
            d = d + 2 * i + 3;
        } else {
            d = d + 2 * (i - y) + 5;
            y = y - 1;
        }
        i = i + 1;
    }
}

void FillCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, const Pen& pen) {
    MidpointSteps(radius, [&](int64_t, int64_t i, int64_t y) {
        FillSpan(b, cx - i, cy + y, cx + i, pen);
        FillSpan(b, cx - i, cy - y, cx + i, pen);
        FillSpan(b, cx - y, cy - i, cx + y, pen);
        FillSpan(b, cx - y, cy + i, cx + y, pen);
    });
}

// The outline. Solid outlines and wide pens stamp all eight dots of a step at
// phase 0 (style 0 for a solid pen: every dot is drawn).
//
// A styled thin outline would draw nothing if every dot were plotted at phase 0,
// since every style starts with a gap. Instead the pattern runs once around the
// circumference, clockwise from the top point (cx, cy - radius), one phase step
// per outline pixel as along a line: with n steps per octant, octant k covers
// phases k*n .. k*n + n - 1, walked from its axis point to the diagonal in the
// even octants and back in the odd ones. A dash of style 1 is therefore 18
// outline pixels long and the first gap starts clockwise from the top point.
void OutlineCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, uint32_t width, const Pen& pen,
                   int32_t style) {
    if (style == 0 || IsMaskWidth(width)) {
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
        const int64_t forward = s, backward = n - 1 - s;
        DrawPenDot(b, cx + i, cy - y, pen, width, style, 0 * n + forward);   // top, going right
        DrawPenDot(b, cx + y, cy - i, pen, width, style, 1 * n + backward);  // right, upper half
        DrawPenDot(b, cx + y, cy + i, pen, width, style, 2 * n + forward);   // right, lower half
        DrawPenDot(b, cx + i, cy + y, pen, width, style, 3 * n + backward);  // bottom, right of centre
        DrawPenDot(b, cx - i, cy + y, pen, width, style, 4 * n + forward);   // bottom, left of centre
        DrawPenDot(b, cx - y, cy + i, pen, width, style, 5 * n + backward);  // left, lower half
        DrawPenDot(b, cx - y, cy - i, pen, width, style, 6 * n + forward);   // left, upper half
        DrawPenDot(b, cx - i, cy - y, pen, width, style, 7 * n + backward);  // top, going left
    });
}

}  // namespace
}  // namespace draw
}  // namespace zel

using namespace zel::draw;

extern "C" ZEL_API uint16_t zelDrawCircleColor(BitmapRecord* bitmap, int32_t x, int32_t y, int32_t radius,
                                               const ColorRecord* fill, uint32_t lineWidth, const ColorRecord* line,
                                               int32_t lineStyle, BitmapRecord** dst) {
    uint16_t code = CheckDrawable(bitmap);
    if (code != ZEL_OK) return code;
    if ((code = CheckStyle(lineWidth, line, lineStyle)) != ZEL_OK) return code;
    BitmapRecord* target;
    if ((code = DrawingTarget(bitmap, dst, &target)) != ZEL_OK) return code;
    // A negative radius has no steps: nothing is drawn and the result is 0.
    Pen pen;
    if (fill != nullptr) {
        if ((code = MakePen(target, fill, &pen)) != ZEL_OK) return code;
        FillCircle(target, x, y, radius, pen);
    }
    if (line != nullptr) {
        if ((code = MakePen(target, line, &pen)) != ZEL_OK) return code;
        OutlineCircle(target, x, y, radius, lineWidth, pen, EffectiveStyle(lineWidth, lineStyle));
    }
    return ZEL_OK;
}
