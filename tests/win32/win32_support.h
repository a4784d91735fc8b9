// SPDX-License-Identifier: MIT
// Helpers of the Windows-only tests: what a bitmap shows, read through the
// bitmap record on one side and through GDI itself on the other.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bitmaps.h"

namespace win32test {

// A colour as 0x00BBGGRR (the COLORREF layout).
using Rgb = uint32_t;
inline Rgb MakeRgb(int r, int g, int b) { return RGB(r, g, b); }

// The colour shown at displayed position (x, y) (y downwards from the top
// row): colour-map entries for PX_BINARY, PX_GREY and PX_INDEXED, the red,
// green and blue bytes of the colour types. Alpha is not shown.
Rgb Displayed(const BitmapRecord* b, int32_t x, int32_t y);
// Every displayed pixel, row by row from the top.
std::vector<Rgb> DisplayedPixels(const BitmapRecord* b);

// The pixels of a GDI bitmap (DDB or DIB section) as GDI itself reads them:
// GetDIBits into a 32-bit top-down buffer, row by row from the top.
std::vector<Rgb> GdiPixels(HBITMAP bitmap, int32_t width, int32_t height);

// Gives the bitmap's colour map a grey ramp (PX_GREY) or black and white
// (PX_BINARY), the tables GDI's sections use for them, so that every form
// shows the same colours.
void UseStandardColorMap(BitmapRecord* b);

// "3 pixels differ, first at (x, y): 0x... against 0x..."
::testing::AssertionResult SamePixels(const std::vector<Rgb>& expected, const std::vector<Rgb>& actual,
                                      int32_t width);

// Owns a GDI object.
class GdiObject {
public:
    explicit GdiObject(HGDIOBJ h = nullptr) : h_(h) {}
    ~GdiObject() {
        if (h_ != nullptr) DeleteObject(h_);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    HBITMAP bitmap() const { return static_cast<HBITMAP>(h_); }
    HBITMAP* bitmapOut() { return reinterpret_cast<HBITMAP*>(&h_); }

private:
    HGDIOBJ h_;
};

// A bitmap compatible with the screen, filled with one colour.
HBITMAP SolidCompatibleBitmap(int32_t width, int32_t height, Rgb color);
// A packed DIB of 24 bits in a movable global block, filled with one colour.
HGLOBAL SolidPackedDib(int32_t width, int32_t height, Rgb color);

}  // namespace win32test
