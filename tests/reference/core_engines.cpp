// SPDX-License-Identifier: MIT
#include "reference/core_engines.h"

namespace coreref {

// Applies byte lookup tables to a bitmap in place. SingleTable adapts its table to the grey
// levels, repeats it for the three colours and leaves the writing to ThreeTable. For an indexed
// bitmap only the colour map changes, so the region plays no part.
void ThreeTable(BitmapRecord* b, const WorkRegion& r, const uint8_t T[768]) {
    if (b->PixelType == PX_INDEXED) {
        for (int i = 0; i < b->ColorCount && i < 256; ++i)
            for (int k = 0; k < 3; ++k) b->ColorMap[256 * k + i] = T[256 * k + b->ColorMap[256 * k + i]];
        return;
    }
    const int first = (b->PixelType == PX_ABGR || b->PixelType == PX_ARGB) ? 1 : 0;
    for (int y = r.Top; y < r.Top + r.Height; ++y)
        for (int x = r.Left; x < r.Left + r.Width; ++x) {
            uint8_t* p = b->Data + y * b->BytesPerLine + x * b->BytesPerPixel;
            if (b->BytesPerPixel == 4) {
                for (int k = 0; k < 3; ++k) p[first + k] = T[256 * k + p[first + k]];
            } else {
                for (int k = 0; k < b->BytesPerPixel; ++k) p[k] = T[256 * k + p[k]];
            }
        }
}

void SingleTable(BitmapRecord* b, const WorkRegion& r, const uint8_t T0[256]) {
    uint8_t T[256];
    for (int v = 0; v < 256; ++v) T[v] = T0[v];
    const int n = b->ColorCount;
    if (b->PixelType == PX_GREY && n >= 2 && n < 256) {
        // Levels are stretched to 0..255 for the lookup and scaled back: with n = 16 and an
        // inverting table, level 5 reads entry 85, gets 170 and becomes 10. Values from n up
        // become 0.
        for (int v = 0; v < 256; ++v) T[v] = v < n ? static_cast<uint8_t>(((n - 1) * T0[(v * 255) / (n - 1)]) / 255) : 0;
    }
    uint8_t T3[768];
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v) T3[256 * k + v] = T[v];
    ThreeTable(b, r, T3);
}

}  // namespace coreref
