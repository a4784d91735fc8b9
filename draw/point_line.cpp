// SPDX-License-Identifier: MIT
// zelDrawPointColor and zelDrawLineColor.
#include "pen.h"
#include "zel.h"

using namespace zel::draw;

// Both calls validate first, let CloneTarget pick the bitmap to draw on, convert the colour for
// that bitmap and then draw, returning the first failing step's code at once.
extern "C" ZEL_API uint16_t zelDrawPointColor(BitmapRecord* bitmap, int32_t x, int32_t y, uint32_t width,
                                              const ColorRecord* color, BitmapRecord** dst) {
    uint16_t code = CheckDrawable(bitmap);
    if (code != ZEL_OK) return code;
    BitmapRecord* target;
    if ((code = zel::CloneTarget(bitmap, dst, &target)) != ZEL_OK) return code;
    Pen pen;
    if ((code = MakePen(target, color, &pen)) != ZEL_OK) return code;
    // Style 0 skips Plot's pattern test, so the phase has no effect; a point outside the bitmap is
    // clipped and still gives ZEL_OK.
    DrawPenDot(target, x, y, pen, width, 0, 0);
    return ZEL_OK;
}

extern "C" ZEL_API uint16_t zelDrawLineColor(BitmapRecord* bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                             uint32_t width, const ColorRecord* color, int32_t style,
                                             BitmapRecord** dst) {
    uint16_t code = CheckDrawable(bitmap);
    if (code != ZEL_OK) return code;
    if ((code = CheckStyle(width, color, style)) != ZEL_OK) return code;
    BitmapRecord* target;
    if ((code = zel::CloneTarget(bitmap, dst, &target)) != ZEL_OK) return code;
    Pen pen;
    if ((code = MakePen(target, color, &pen)) != ZEL_OK) return code;
    DrawSegment(target, x0, y0, x1, y1, width, pen, EffectiveStyle(width, style));
    return ZEL_OK;
}
