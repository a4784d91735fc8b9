// SPDX-License-Identifier: MIT
// Drawing calls with arbitrary coordinates, widths, styles and points on a
// small bitmap of any byte pixel type, either origin and padded rows: every
// write must stay inside the pixels (AddressSanitizer) and the arithmetic
// defined (UndefinedBehaviorSanitizer). Radii take every value: a circle walks
// only the steps that can reach the bitmap.
#include <cstdint>
#include <cstring>
#include <vector>

#include "zel.h"
#include "zelbase.h"

namespace {

struct Input {
    const uint8_t* p;
    size_t n;
    template <typename T>
    T Take() {
        T v{};
        const size_t k = n < sizeof v ? n : sizeof v;
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

const uint16_t kTypes[] = {PX_GREY, PX_INDEXED, PX_RGB, PX_RGBA, PX_BGR, PX_ABGR, PX_BGRA, PX_ARGB};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const uint8_t shape = in.Take<uint8_t>();
    const uint16_t type = kTypes[in.Take<uint8_t>() % 8];
    const int32_t w = in.Take<uint8_t>() % 40, h = in.Take<uint8_t>() % 40;
    const uint8_t flags = in.Take<uint8_t>();
    BitmapRecord* b = zelAllockBitmap(type, w, h, (flags & 1) ? 4 : 1, nullptr);
    if (b == nullptr) return 0;
    if (flags & 2) b->Origin = ZEL_ORIGIN_BOTTOM_UP;
    if (type == PX_INDEXED || type == PX_GREY) b->ColorCount = 256;
    const ColorRecord color{in.Take<uint16_t>(), in.Take<uint16_t>(), in.Take<uint16_t>(), in.Take<uint16_t>()};
    const ColorRecord* fill = (flags & 4) ? &color : nullptr;
    const ColorRecord* line = (flags & 8) ? &color : nullptr;
    BitmapRecord* dst = nullptr;
    BitmapRecord** into = (flags & 16) ? &dst : nullptr;
    const int32_t x0 = in.Take<int32_t>(), y0 = in.Take<int32_t>(), x1 = in.Take<int32_t>(), y1 = in.Take<int32_t>();
    const uint32_t width = in.Take<uint32_t>() % 20;
    const int32_t style = in.Take<int8_t>();
    std::vector<ZelPoint> points;
    while (in.n >= 8 && points.size() < 64) points.push_back({in.Take<int32_t>(), in.Take<int32_t>()});
    switch (shape % 6) {
        case 0: zelDrawPointColor(b, x0, y0, width, &color, into); break;
        case 1: zelDrawLineColor(b, x0, y0, x1, y1, width, &color, style, into); break;
        case 2: zelDrawRectangleColor(b, x0, y0, x1, y1, fill, width, line, style, into); break;
        case 3:
            zelDrawPolylineColor(b, points.data(), static_cast<int32_t>(points.size()), width, line, style, into);
            break;
        case 4:
            zelDrawPolygonColor(b, points.data(), static_cast<int32_t>(points.size()), fill, width, line, style, into);
            break;
        case 5: zelDrawCircleColor(b, x0, y0, x1, fill, width, line, style, into); break;
    }
    if (dst != nullptr) zelFreeBitmap(dst);
    zelFreeBitmap(b);
    return 0;
}
