// SPDX-License-Identifier: MIT
// zelDrawRectangleColor: a fill of spans, then four sides.
#include <algorithm>

#include "common/parallel.h"
#include "pen.h"
#include "shapes.h"
#include "zel.h"

namespace zel {
namespace draw {

void FillRectangle(BitmapRecord* b, int64_t xa, int64_t ya, int64_t xb, int64_t yb, const Pen& pen) {
    const int64_t left = std::min(xa, xb), right = std::max(xa, xb);
    // Rows outside the bitmap fill nothing, so only the bitmap's rows are visited.
    const int64_t top = std::max<int64_t>(std::min(ya, yb), 0);
    const int64_t bottom = std::min<int64_t>(std::max(ya, yb), static_cast<int64_t>(b->Height) - 1);
    if (bottom < top) return;
    // Large fills run in row bands; each row is its own span.
    const int64_t spanBytes = (std::min<int64_t>(right, b->Width - 1) - std::max<int64_t>(left, 0) + 1) * pen.size;
    ParallelRows(bottom - top + 1, MinRowsPerBand(spanBytes), [&](int64_t first, int64_t last) {
        for (int64_t y = top + first; y < top + last; ++y) FillSpan(b, left, y, right, pen);
    });
}

}  // namespace draw
}  // namespace zel

using namespace zel::draw;

extern "C" ZEL_API uint16_t zelDrawRectangleColor(BitmapRecord* bitmap, int32_t x, int32_t y, int32_t width,
                                                  int32_t height, const ColorRecord* fill, uint32_t lineWidth,
                                                  const ColorRecord* line, int32_t lineStyle, BitmapRecord** dst) {
    uint16_t code = CheckDrawable(bitmap);
    if (code != ZEL_OK) return code;
    if ((code = CheckStyle(lineWidth, line, lineStyle)) != ZEL_OK) return code;
    BitmapRecord* target;
    if ((code = zel::CloneTarget(bitmap, dst, &target)) != ZEL_OK) return code;

    // No check of width or height: 0 reaches one column to the left, a negative
    // width w covers x + w - 1 .. x. In 64 bits, so corners never wrap.
    const int64_t x2 = int64_t{x} + width - 1, y2 = int64_t{y} + height - 1;
    Pen pen;
    if (fill != nullptr) {
        if ((code = MakePen(target, fill, &pen)) != ZEL_OK) return code;
        FillRectangle(target, x, y, x2, y2, pen);
    }
    if (line != nullptr) {
        if ((code = MakePen(target, line, &pen)) != ZEL_OK) return code;
        const int32_t style = EffectiveStyle(lineWidth, lineStyle);
        DrawSegment(target, x, y, x2, y, lineWidth, pen, style);
        DrawSegment(target, x2, y, x2, y2, lineWidth, pen, style);
        DrawSegment(target, x2, y2, x, y2, lineWidth, pen, style);
        DrawSegment(target, x, y2, x, y, lineWidth, pen, style);
    }
    return ZEL_OK;
}
