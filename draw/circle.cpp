// SPDX-License-Identifier: MIT
// zelDrawCircleColor: midpoint stepping over one octant, mirrored eight ways,
// for the fill (spans) and the outline (pen dots).
#include <algorithm>
#include <cmath>

#include "pen.h"
#include "zel.h"

namespace zel {
namespace draw {
namespace {

// The midpoint stepping: emit(s, i, y) for the steps s = 0, 1, ... of the
// octant from (0, radius) to the diagonal. A negative radius has no steps. In
// 64 bits: the decision value and the centre offsets leave the 32-bit range for
// radii and centres near its ends.
//
// The literal walk takes one step per unit of radius, so a circle of radius
// 2^31 over a small bitmap would take minutes; only the windows of steps whose
// points can reach the bitmap are walked (tests/reference/draw_circle.cpp
// keeps the literal walk, and the tests compare the two). The walk's state is known at any step: the
// decision value before step i moves is d = (i + 1)^2 + y^2 - y - r^2 (it
// starts at 1 - r and grows by 2i + 3, or by 2(i - y) + 5 when y moves down),
// y moves down exactly when d >= 0, and in the octant y falls by at most one a
// step; so y at step i is the largest y >= 0 with y^2 - y < r^2 - i^2. Step s
// is always at i = s.
int64_t StepY(int64_t radius, int64_t i) {
    const int64_t k = radius * radius - i * i;  // |radius| < 2^31: fits
    int64_t y = static_cast<int64_t>(std::sqrt(static_cast<long double>(k))) + 2;
    while (y > 0 && y * (y - 1) >= k) --y;
    while ((y + 1) * y < k) ++y;
    return y;
}

// The last step: the largest i with StepY(i) >= i (StepY(i) - i falls
// strictly), or -1 for a negative radius.
int64_t LastStep(int64_t radius) {
    if (radius < 0) return -1;
    int64_t lo = 0, hi = radius;  // StepY(0) = radius >= 0
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (StepY(radius, mid) >= mid) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

struct StepWindow {
    int64_t first, last;
};

// Up to eight windows of steps, clamped to 0 .. last step.
class StepWindows {
public:
    explicit StepWindows(int64_t radius) : radius_(radius), lastStep_(LastStep(radius)) {}
    int64_t lastStep() const { return lastStep_; }
    // Steps whose i puts c + i or c - i in lo .. hi.
    void AddAxis(int64_t c, int64_t lo, int64_t hi) {
        Add(lo - c, hi - c);
        Add(c - hi, c - lo);
    }
    // Steps whose y puts c + y or c - y in lo .. hi (y falls as i grows).
    void AddHeight(int64_t c, int64_t lo, int64_t hi) {
        AddYRange(lo - c, hi - c);
        AddYRange(c - hi, c - lo);
    }
    // emit(s, i, y) for every step of every window, windows merged, in order.
    template <typename F>
    void Walk(F&& emit) {
        std::sort(w_, w_ + n_, [](const StepWindow& a, const StepWindow& b) { return a.first < b.first; });
        int64_t next = 0;  // the first step not walked yet
        for (int k = 0; k < n_; ++k) {
            const int64_t first = std::max(w_[k].first, next);
            if (first > w_[k].last) continue;
            int64_t i = first, y = StepY(radius_, first);
            int64_t d = ((i + 1) * (i + 1) - radius_ * radius_) + (y * y - y);
            for (; i <= w_[k].last; ++i) {
                emit(i, i, y);
                if (d < 0) {
                    d = d + 2 * i + 3;
                } else {
                    d = d + 2 * (i - y) + 5;
                    y = y - 1;
                }
            }
            next = w_[k].last + 1;
        }
    }

private:
    void Add(int64_t first, int64_t last) {
        first = std::max<int64_t>(first, 0);
        last = std::min(last, lastStep_);
        if (first <= last && n_ < 8) w_[n_++] = {first, last};
    }
    // The steps with ya <= y <= yb: from the first with y <= yb to the last
    // with y >= ya.
    void AddYRange(int64_t ya, int64_t yb) {
        if (lastStep_ < 0 || yb < ya) return;
        int64_t lo = 0, hi = lastStep_ + 1;  // first i with StepY(i) <= yb, lastStep_ + 1 if none
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (StepY(radius_, mid) <= yb) hi = mid;
            else lo = mid + 1;
        }
        const int64_t first = lo;
        lo = -1, hi = lastStep_;  // last i with StepY(i) >= ya, -1 if none
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo + 1) / 2;
            if (StepY(radius_, mid) >= ya) lo = mid;
            else hi = mid - 1;
        }
        Add(first, lo);
    }

    int64_t radius_;
    int64_t lastStep_;
    StepWindow w_[8];
    int n_ = 0;
};

// How far from its centre a pen dot reaches: masks are at most 13 wide, every
// other width draws one pixel.
constexpr int64_t kDotReach = 8;

// Spans of rows cy +- y and cy +- i: only steps that put one of those rows on
// the bitmap draw anything.
void FillCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, const Pen& pen) {
    StepWindows windows(radius);
    windows.AddHeight(cy, 0, int64_t{b->Height} - 1);
    windows.AddAxis(cy, 0, int64_t{b->Height} - 1);
    windows.Walk([&](int64_t, int64_t i, int64_t y) {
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
//
// Dots at columns cx +- i and rows cy +- i: only steps that put one of those
// within a dot's reach of the bitmap draw anything.
void OutlineCircle(BitmapRecord* b, int64_t cx, int64_t cy, int64_t radius, uint32_t width, const Pen& pen,
                   int32_t style) {
    StepWindows windows(radius);
    windows.AddAxis(cx, -kDotReach, int64_t{b->Width} - 1 + kDotReach);
    windows.AddAxis(cy, -kDotReach, int64_t{b->Height} - 1 + kDotReach);
    if (style == 0 || IsMaskWidth(width)) {
        windows.Walk([&](int64_t, int64_t i, int64_t y) {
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
    const int64_t n = windows.lastStep() + 1;
    windows.Walk([&](int64_t s, int64_t i, int64_t y) {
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
    if ((code = zel::CloneTarget(bitmap, dst, &target)) != ZEL_OK) return code;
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
