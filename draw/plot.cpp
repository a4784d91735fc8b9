// SPDX-License-Identifier: MIT
// Plotting single pixels and horizontal spans, with the bottom-up flip.
#include <cstring>

#include "pen.h"

namespace zel {
namespace draw {
namespace {

// The first byte of displayed row y, which must lie inside the bitmap.
uint8_t* RowStart(BitmapRecord* b, int64_t y) {
    const int64_t stored = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    return b->Data + static_cast<size_t>(stored) * static_cast<size_t>(b->BytesPerLine);
}

}  // namespace

void Plot(BitmapRecord* b, int64_t x, int64_t y, const Pen& pen, int32_t style, int64_t phase) {
    if (x < 0 || x >= b->Width || y < 0 || y >= b->Height) return;
    if (style != 0 && ((kLineStyleTable[style] >> (phase % kStylePeriod)) & 1u) == 0) return;
    uint8_t* p = RowStart(b, y) + static_cast<size_t>(x) * pen.size;
    switch (pen.size) {
        case 1: *p = pen.bytes[0]; break;
        case 3: std::memcpy(p, pen.bytes, 3); break;
        case 4: std::memcpy(p, pen.bytes, 4); break;
        default: std::memcpy(p, pen.bytes, static_cast<size_t>(pen.size)); break;
    }
}

void FillSpan(BitmapRecord* b, int64_t x1, int64_t y, int64_t x2, const Pen& pen) {
    if (x1 < 0)
        x1 = 0;
    else if (x1 >= b->Width)
        return;
    if (x2 < 0) return;
    if (x2 >= b->Width) x2 = b->Width - 1;
    if (y < 0 || y >= b->Height) return;
    if (x1 > x2) return;
    uint8_t* p = RowStart(b, y) + static_cast<size_t>(x1) * pen.size;
    const size_t n = static_cast<size_t>(x2 - x1 + 1);
    if (pen.size == 1) {
        std::memset(p, pen.bytes[0], n);
        return;
    }
    // Fixed-size copies per pixel width, so each pixel is a plain store.
    switch (pen.size) {
        case 3:
            for (size_t i = 0; i < n; ++i, p += 3) std::memcpy(p, pen.bytes, 3);
            break;
        case 4:
            for (size_t i = 0; i < n; ++i, p += 4) std::memcpy(p, pen.bytes, 4);
            break;
        default:
            for (size_t i = 0; i < n; ++i, p += pen.size) std::memcpy(p, pen.bytes, static_cast<size_t>(pen.size));
            break;
    }
}

}  // namespace draw
}  // namespace zel
