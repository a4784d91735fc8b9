// SPDX-License-Identifier: MIT
// zelDrawPolylineColor and zelDrawPolygonColor: open chains, and closed
// polygons filled by even-odd scan conversion and outlined as a closed chain.
#include <algorithm>
#include <cstring>

#include "core/heap.h"
#include "common/parallel.h"
#include "pen.h"
#include "shapes.h"
#include "zel.h"
#include "zelbase.h"

namespace zel {
namespace draw {
namespace {

// A block of the base library's allocator that is released on every path.
class BaseBlock {
public:
    explicit BaseBlock(size_t bytes) : p_(zelMemoryAlloc(bytes)) {}
    ~BaseBlock() {
        if (p_ != nullptr) zelMemoryFree(p_);
    }
    BaseBlock(const BaseBlock&) = delete;
    BaseBlock& operator=(const BaseBlock&) = delete;
    template <typename T>
    T* as() const {
        return static_cast<T*>(p_);
    }

private:
    void* p_;
};

// The closed vertex list: the points and a copy of the first.
void CloseVertices(ZelPoint* closed, const ZelPoint* points, size_t count) {
    std::memcpy(closed, points, count * sizeof(ZelPoint));
    closed[count] = points[0];
}

// Shared checks before the copy: at least three points, a point array, and a
// usable style wherever the outline uses one.
uint16_t CheckPoints(const ZelPoint* points, int32_t count, uint32_t lineWidth, const ColorRecord* line,
                     int32_t lineStyle) {
    if (count < 3 || points == nullptr) return ZEL_ERR_UNUSABLE;
    return CheckStyle(lineWidth, line, lineStyle);
}

}  // namespace

uint16_t FillPolygon(BitmapRecord* b, const ZelPoint* points, size_t count, const Pen& pen) {
    int64_t ymin = points[0].Y, ymax = points[0].Y;
    for (size_t i = 1; i < count; ++i) {
        ymin = std::min<int64_t>(ymin, points[i].Y);
        ymax = std::max<int64_t>(ymax, points[i].Y);
    }
    // Rows outside the bitmap fill nothing (FillSpan clips them), so the scan
    // visits only the polygon's rows that lie inside it, in row bands on large
    // bitmaps; each band has a crossing list of its own, all in the one block.
    const int64_t first = std::max<int64_t>(ymin, 0);
    const int64_t last = std::min<int64_t>(ymax, static_cast<int64_t>(b->Height) - 1);
    const int64_t rows = last >= first ? last - first + 1 : 0;
    size_t vertexBytes, crossingBytes, allBands;
    if (!PolygonListSizes(count, &vertexBytes, &crossingBytes)) return ZEL_ERR_MEMORY;
    int bands = BandCount(rows, MinRowsPerBand(int64_t{b->Width} * pen.size));
    if (!CheckedSize(crossingBytes, static_cast<size_t>(bands), &allBands)) {
        bands = 1;
        allBands = crossingBytes;
    }
    BaseBlock vertexList(vertexBytes), crossingList(allBands);
    ZelPoint* v = vertexList.as<ZelPoint>();
    int32_t* lists = crossingList.as<int32_t>();
    if (v == nullptr || lists == nullptr) return ZEL_ERR_MEMORY;
    CloseVertices(v, points, count);

    ParallelBands(rows, bands, [&](int band, int64_t from, int64_t to) {
        int32_t* xs = lists + static_cast<size_t>(band) * (crossingBytes / sizeof(int32_t));
        for (int64_t y = first + from; y < first + to; ++y) {
            // An edge counts for the rows below its upper end down to its lower
            // end, so horizontal edges never count and the topmost row stays
            // unfilled.
            size_t n = 0;
            for (size_t i = 0; i < count; ++i) {
                const ZelPoint* lo = &v[i];
                const ZelPoint* hi = &v[i + 1];
                if (lo->Y > hi->Y) std::swap(lo, hi);
                if (!(lo->Y < y && y <= hi->Y)) continue;
                // Between lo.x and hi.x, so it fits in 32 bits; the product does not.
                xs[n++] = static_cast<int32_t>(lo->X + MulDiv(int64_t{hi->X} - lo->X, y - lo->Y,
                                                              int64_t{hi->Y} - lo->Y));
            }
            std::sort(xs, xs + n);
            for (size_t k = 0; k + 1 < n; k += 2) FillSpan(b, xs[k], y, xs[k + 1], pen);
        }
    });
    return ZEL_OK;
}

uint16_t OutlinePolygon(BitmapRecord* b, const ZelPoint* points, size_t count, uint32_t width, const Pen& pen,
                        int32_t style) {
    size_t vertexBytes, crossingBytes;
    if (!PolygonListSizes(count, &vertexBytes, &crossingBytes)) return ZEL_ERR_MEMORY;
    BaseBlock vertexList(vertexBytes);
    ZelPoint* v = vertexList.as<ZelPoint>();
    if (v == nullptr) return ZEL_ERR_MEMORY;
    CloseVertices(v, points, count);
    DrawSegmentChain(b, v, count + 1, width, pen, style);
    return ZEL_OK;
}

}  // namespace draw
}  // namespace zel

using namespace zel::draw;

extern "C" ZEL_API uint16_t zelDrawPolylineColor(BitmapRecord* bitmap, const ZelPoint* points, int32_t count,
                                                 uint32_t lineWidth, const ColorRecord* line, int32_t lineStyle,
                                                 BitmapRecord** dst) {
    uint16_t code = CheckDrawable(bitmap);
    if (code != ZEL_OK) return code;
    if ((code = CheckPoints(points, count, lineWidth, line, lineStyle)) != ZEL_OK) return code;
    BitmapRecord* target;
    if ((code = zel::CloneTarget(bitmap, dst, &target)) != ZEL_OK) return code;
    if (line == nullptr) return ZEL_OK;
    Pen pen;
    if ((code = MakePen(target, line, &pen)) != ZEL_OK) return code;
    DrawSegmentChain(target, points, static_cast<size_t>(count), lineWidth, pen, EffectiveStyle(lineWidth, lineStyle));
    return ZEL_OK;
}

extern "C" ZEL_API uint16_t zelDrawPolygonColor(BitmapRecord* bitmap, const ZelPoint* points, int32_t count,
                                                const ColorRecord* fill, uint32_t lineWidth, const ColorRecord* line,
                                                int32_t lineStyle, BitmapRecord** dst) {
    uint16_t code = CheckDrawable(bitmap);
    if (code != ZEL_OK) return code;
    if ((code = CheckPoints(points, count, lineWidth, line, lineStyle)) != ZEL_OK) return code;
    BitmapRecord* target;
    if ((code = zel::CloneTarget(bitmap, dst, &target)) != ZEL_OK) return code;
    const size_t n = static_cast<size_t>(count);
    Pen pen;
    if (fill != nullptr) {
        if ((code = MakePen(target, fill, &pen)) != ZEL_OK) return code;
        const ZelPoint* p = points;
        // Four corners of an axis-aligned rectangle listed with a horizontal
        // first side: filled as a rectangle, its top row included (the scan
        // below never fills a polygon's topmost row).
        if (n == 4 && p[0].X == p[3].X && p[1].X == p[2].X && p[0].Y == p[1].Y && p[2].Y == p[3].Y)
            FillRectangle(target, p[0].X, p[0].Y, p[1].X, p[2].Y, pen);
        else if ((code = FillPolygon(target, points, n, pen)) != ZEL_OK)
            return code;
    }
    if (line != nullptr) {
        if ((code = MakePen(target, line, &pen)) != ZEL_OK) return code;
        if ((code = OutlinePolygon(target, points, n, lineWidth, pen, EffectiveStyle(lineWidth, lineStyle))) != ZEL_OK)
            return code;
    }
    return ZEL_OK;
}
