// SPDX-License-Identifier: MIT
// The pen's read-only tables and the pen dot.
#include "pen.h"

namespace zel {
namespace draw {

// Row by row, `w` characters per row. The masks of widths 4 and 6 stop after
// their fifth and third row respectively; the last row of their square is empty.
const char* const kPenMaskTable[14] = {
    nullptr,
    // 1 (never consulted: width 1 draws single pixels)
    "1",
    // 2
    "11"
    "11",
    // 3
    "010"
    "111"
    "010",
    // 4
    "0110"
    "1111"
    "0110",
    // 5
    "01110"
    "11111"
    "11111"
    "11111"
    "01110",
    // 6
    "011110"
    "111111"
    "111111"
    "111111"
    "011110",
    // 7
    "0011100"
    "0111110"
    "1111111"
    "1111111"
    "1111111"
    "0111110"
    "0011100",
    // 8
    "00111100"
    "01111110"
    "11111111"
    "11111111"
    "11111111"
    "11111111"
    "01111110"
    "00111100",
    // 9
    "000111000"
    "011111110"
    "011111110"
    "111111111"
    "111111111"
    "111111111"
    "011111110"
    "011111110"
    "000111000",
    // 10
    "0001111000"
    "0111111110"
    "0111111110"
    "1111111111"
    "1111111111"
    "1111111111"
    "1111111111"
    "0111111110"
    "0111111110"
    "0001111000",
    // 11
    "00001110000"
    "00111111100"
    "01111111110"
    "01111111110"
    "11111111111"
    "11111111111"
    "11111111111"
    "01111111110"
    "01111111110"
    "00111111100"
    "00001110000",
    // 12
    "000011110000"
    "001111111100"
    "011111111110"
    "011111111110"
    "111111111111"
    "111111111111"
    "111111111111"
    "111111111111"
    "011111111110"
    "011111111110"
    "001111111100"
    "000011110000",
    // 13
    "0000011100000"
    "0001111111000"
    "0011111111100"
    "0111111111110"
    "0111111111110"
    "1111111111111"
    "1111111111111"
    "1111111111111"
    "0111111111110"
    "0111111111110"
    "0011111111100"
    "0001111111000"
    "0000011100000",
};

// Bit 0 is the first step of each period of 24; every style starts with a gap.
const uint32_t kLineStyleTable[kStyleCount] = {
    0xFFFFFFu,  // 0: solid (never consulted)
    0xFFFFC0u,  // 1: dash: 6 off, 18 on
    0xE38E38u,  // 2: dot: 3 off, 3 on, four times
    0xFF81C0u,  // 3: dash-dot: 6 off, 3 on, 6 off, 9 on
    0xFF8E38u,  // 4: dash-dot-dot: 3 off, 3 on, 3 off, 3 on, 3 off, 9 on
};

void DrawPenDot(BitmapRecord* b, int64_t x, int64_t y, const Pen& pen, uint32_t width, int32_t style,
                int64_t phase) {
    if (!IsMaskWidth(width)) {
        Plot(b, x, y, pen, style, phase);
        return;
    }
    // An even width reaches one pixel further up and left of (x, y) than down
    // and right. The short masks of widths 4 and 6 end at their terminator.
    const int64_t w = width, h = w / 2;
    const char* mask = PenMask(width);
    for (int64_t k = 0; mask[k] != '\0'; ++k)
        if (mask[k] == '1') Plot(b, x + k % w - h, y + k / w - h, pen, style, 0);
}

}  // namespace draw
}  // namespace zel
