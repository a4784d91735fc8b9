// SPDX-License-Identifier: MIT
// The drawing family's private interface: the pen (pen bytes, width masks, line
// styles), plotting with the bottom-up flip, spans, segments and segment chains,
// and the drawing frame that every drawing operation runs.
//
// Coordinates are displayed pixels (x to the right, y downwards from the top
// row). Internally they are 64-bit: shapes compute corners and offsets such as
// x + width - 1 or cx + radius that may leave the 32-bit range, and those points
// are simply clipped away like any other point outside the bitmap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/clone_frame.h"
#include "zel_types.h"

namespace zel {
namespace draw {

// The colour as the target bitmap's own pixel value: BytesPerPixel bytes (1 to 4).
struct Pen {
    uint8_t bytes[8];
    int size;
};

// Round pen masks for widths 1 to 13: `w` characters per row, '1' marks a pen
// pixel. Widths 4 and 6 have one row fewer than their width.
extern const char* const kPenMaskTable[14];
inline const char* PenMask(uint32_t width) { return kPenMaskTable[width]; }

// Line styles 0 to 4 as 24-bit patterns; bit k set: the k-th pixel of each period
// of 24 steps is drawn.
enum { kStyleCount = 5, kStylePeriod = 24 };
extern const uint32_t kLineStyleTable[kStyleCount];
inline bool StyleIsValid(int32_t style) { return style >= 0 && style < kStyleCount; }

// Widths 2 to 13 stamp a mask; 0, 1 and every width above 13 draw single pixels.
inline bool IsMaskWidth(uint32_t width) { return width >= 2 && width <= 13; }
// Shapes and lines draw with style 0 when the width is above 1.
inline int32_t EffectiveStyle(uint32_t width, int32_t style) { return width <= 1 ? style : 0; }

// Writes the pen into pixel (x, y) unless it lies outside the bitmap or the
// style's bit for this phase is off. Every drawn pixel passes through here.
void Plot(BitmapRecord* b, int64_t x, int64_t y, const Pen& pen, int32_t style, int64_t phase);

// One pen dot at (x, y): a single pixel (with the style at the given phase) for
// widths outside 2..13, otherwise the width's mask centred at (x, y), each mask
// pixel plotted with the style at phase 0.
void DrawPenDot(BitmapRecord* b, int64_t x, int64_t y, const Pen& pen, uint32_t width, int32_t style,
                int64_t phase);

// Pixels x1 .. x2 of row y (both included), clipped to the bitmap.
void FillSpan(BitmapRecord* b, int64_t x1, int64_t y, int64_t x2, const Pen& pen);

// The segment from (x0, y0) to (x1, y1), both ends included: integer clipping,
// then stepping along the major axis with the minor coordinate in fixed point
// with 13 fraction bits. The style phase starts at 0 at the clipped start.
void DrawSegment(BitmapRecord* b, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t width, const Pen& pen,
                 int32_t style);

// DrawSegment from point i to point i + 1 for i = 0 .. count - 2; each segment
// restarts the style phase. Fewer than 2 points draw nothing.
void DrawSegmentChain(BitmapRecord* b, const ZelPoint* points, size_t count, uint32_t width, const Pen& pen,
                      int32_t style);

// (a * b) / c with a 128-bit product, the quotient truncated toward zero. The
// clipping and crossing formulas multiply two coordinate differences, which
// needs more than 64 bits at the ends of the 32-bit range; the quotient of each
// use fits in 64 bits.
inline int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    const __int128 p = static_cast<__int128>(a) * b;
    return static_cast<int64_t>(p / c);
}

// ---- the drawing frame ---------------------------------------------------

// Steps before any argument checks of a shape: an unusable record, more than 8
// bits per component, or PX_BINARY: 50.
uint16_t CheckDrawable(const BitmapRecord* bitmap);

// The style check that precedes the copy: a style outside 0..4 would index past
// the style table, so wherever the call draws with a thin pen (width 0 or 1) and
// a colour, such a style is refused as a malformed argument (50).
inline uint16_t CheckStyle(uint32_t width, const ColorRecord* color, int32_t style) {
    if (color != nullptr && width <= 1 && !StyleIsValid(style)) return ZEL_ERR_UNUSABLE;
    return ZEL_OK;
}

// The target of the drawing is the clone frame's (core/clone_frame.h
// CloneTarget): with a destination, a clone of the source stored through the
// destination (also when the clone is null: result 5); without one, the source
// itself.

// The colour as pen bytes of the target; 50 when the base library cannot
// convert it (an indexed target without a colour map or without entries in
// use) or no colour is given. It runs after the clone, so with a destination
// the unchanged copy is already the caller's when the colour is refused: the
// order is the record and depth checks, the argument checks, the clone, then
// the colour.
uint16_t MakePen(const BitmapRecord* target, const ColorRecord* color, Pen* pen);

// Sizes of the polygon's work lists for count points: the closed vertex list
// (count x 8 + 16 bytes) and the crossing list (count x 4 + 8 bytes). False when
// a size does not fit in size_t, so the caller fails instead of allocating too
// little.
bool PolygonListSizes(size_t count, size_t* vertexBytes, size_t* crossingBytes);

}  // namespace draw
}  // namespace zel
