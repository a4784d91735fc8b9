// SPDX-License-Identifier: MIT
// Whole-record geometry: a resized, cropped, turned or flipped copy of a
// bitmap, and a copy in another pixel type. Each makes a new record; the
// source is never changed. Resizing and cropping are zofResize and zofCopy on
// the record's working view; turning and flipping move whole pixels (bits for
// PX_BINARY) and keep every other property of the source.
#include <cstring>

#include "base_internal.h"

using namespace zelbase;

namespace {

// A new record that takes over the buffers of w; on failure w's buffers are
// released and null comes back.
BitmapRecord* RecordOwning(WorkBitmap* w) {
    auto* record = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
    if (record == nullptr) {
        zofFree(w);
        return nullptr;
    }
    std::memset(record, 0, sizeof *record);
    zel::ToBitmapRecord(record, w);
    return record;
}

// The readable working view of a record with at least one pixel, or false.
bool ViewOf(const BitmapRecord* bitmap, WorkBitmap* w) {
    if (bitmap == nullptr) return false;
    zel::ToWorkBitmap(w, bitmap);
    return WorkIsReadable(*w) && w->Width > 0 && w->Height > 0;
}

// Where displayed row y (0 at the top) is stored.
inline int32_t StoredRow(const WorkBitmap& b, int32_t y) {
    return (b.Origin & ZEL_ORIGIN_BOTTOM_UP) ? b.Height - 1 - y : y;
}

// For each transform, the source pixel (displayed coordinates) that
// destination pixel (u, v) shows: x = xu u + xv v + x0, y = yu u + yv v + y0,
// with x0 and y0 counted in source widths (w) and heights (h) minus one.
struct Mapping {
    int xu, xv, xw, xh;  // x = xu u + xv v + xw (w - 1) + xh (h - 1)
    int yu, yv, yw, yh;
    bool turned;         // the destination is h x w
};

bool MappingOf(int32_t transform, Mapping* m) {
    switch (transform) {
        case ZELBASE_FLIP_HORIZONTAL: *m = {-1, 0, 1, 0, 0, 1, 0, 0, false}; return true;
        case ZELBASE_FLIP_VERTICAL: *m = {1, 0, 0, 0, 0, -1, 0, 1, false}; return true;
        case ZELBASE_ROTATE_180: *m = {-1, 0, 1, 0, 0, -1, 0, 1, false}; return true;
        case ZELBASE_ROTATE_90: *m = {0, 1, 0, 0, -1, 0, 0, 1, true}; return true;
        case ZELBASE_ROTATE_270: *m = {0, -1, 1, 0, 1, 0, 0, 0, true}; return true;
        case ZELBASE_TRANSPOSE: *m = {0, 1, 0, 0, 1, 0, 0, 0, true}; return true;
        case ZELBASE_TRANSVERSE: *m = {0, -1, 1, 0, -1, 0, 0, 1, true}; return true;
        default: return false;
    }
}

// Copies n pixels of a fixed size, each from step bytes after the previous.
template <size_t bytes>
void Gather(uint8_t* to, const uint8_t* from, ptrdiff_t step, int32_t n) {
    for (int32_t i = 0; i < n; ++i, to += bytes, from += step) std::memcpy(to, from, bytes);
}

void GatherRow(uint8_t* to, const uint8_t* from, ptrdiff_t step, int32_t n, size_t bytes) {
    switch (bytes) {
        case 1: Gather<1>(to, from, step, n); break;
        case 2: Gather<2>(to, from, step, n); break;
        case 3: Gather<3>(to, from, step, n); break;
        case 4: Gather<4>(to, from, step, n); break;
        case 6: Gather<6>(to, from, step, n); break;
        default: Gather<8>(to, from, step, n); break;
    }
}

}  // namespace

extern "C" ZELBASE_API uint16_t zelResizeBitmap(const BitmapRecord* bitmap, int32_t width, int32_t height,
                                                BitmapRecord** result) {
    if (result == nullptr) return ZELBASE_ERR_PARAMETER;
    *result = nullptr;
    WorkBitmap s;
    if (!ViewOf(bitmap, &s) || width <= 0 || height <= 0) return ZELBASE_ERR_PARAMETER;
    WorkBitmap d;
    zofResize(&s, &d, width, height, 0);
    if (d.Data == nullptr) return ZELBASE_ERR_MEMORY;  // the arguments were checked: only memory is left
    *result = RecordOwning(&d);
    return *result != nullptr ? 0 : ZELBASE_ERR_MEMORY;
}

extern "C" ZELBASE_API uint16_t zelCropBitmap(const BitmapRecord* bitmap, int32_t left, int32_t top, int32_t width,
                                              int32_t height, BitmapRecord** result) {
    if (result == nullptr) return ZELBASE_ERR_PARAMETER;
    *result = nullptr;
    WorkBitmap s;
    if (!ViewOf(bitmap, &s) || width <= 0 || height <= 0) return ZELBASE_ERR_PARAMETER;
    // Clip in displayed rows first, then turn the rows into stored ones.
    WorkRegion displayed{left, top, width, height}, clipped;
    if (zofGetClippingRect(&s, &displayed, &clipped) != 0 || clipped.Width <= 0 || clipped.Height <= 0)
        return ZELBASE_ERR_PARAMETER;
    if (s.Origin & ZEL_ORIGIN_BOTTOM_UP) clipped.Top = s.Height - clipped.Top - clipped.Height;
    WorkBitmap d;
    const uint16_t code = zofCopy(&s, &d, &clipped);
    if (code != 0) return code;
    *result = RecordOwning(&d);
    return *result != nullptr ? 0 : ZELBASE_ERR_MEMORY;
}

extern "C" ZELBASE_API uint16_t zelTransformBitmap(const BitmapRecord* bitmap, int32_t transform,
                                                   BitmapRecord** result) {
    if (result == nullptr) return ZELBASE_ERR_PARAMETER;
    *result = nullptr;
    Mapping m;
    WorkBitmap s;
    if (!MappingOf(transform, &m) || !ViewOf(bitmap, &s)) return ZELBASE_ERR_PARAMETER;
    const int32_t w = s.Width, h = s.Height;
    WorkBitmap d;
    if (!AllocateWork(&d, s.PixelType, s.RowAlignment, m.turned ? h : w, m.turned ? w : h, s.BitsPerComponent,
                      s.PixelType == PX_BINARY))  // bits are set one by one: the rest of a row's last byte stays 0
        return ZELBASE_ERR_MEMORY;
    if (s.ColorMap != nullptr && d.ColorMap != nullptr) std::memcpy(d.ColorMap, s.ColorMap, ZEL_COLORMAP_BYTES);
    d.ColorCount = s.ColorCount;
    d.TransparentColorIndex = s.TransparentColorIndex;
    if (!CopyExtendedChecked(&d, &s)) {  // also the origin and the base words
        zofFree(&d);
        return ZELBASE_ERR_MEMORY;
    }
    // The source address of destination pixel (u, v) is linear in u and v:
    // a displayed row y is stored at StoredRow(y), itself linear in y.
    const ptrdiff_t rowStep = (s.Origin & ZEL_ORIGIN_BOTTOM_UP) ? -static_cast<ptrdiff_t>(s.BytesPerLine)
                                                                : static_cast<ptrdiff_t>(s.BytesPerLine);
    const ptrdiff_t bpp = s.BytesPerPixel;
    for (int32_t v = 0; v < d.Height; ++v) {
        uint8_t* to = d.Data + static_cast<size_t>(StoredRow(d, v)) * d.BytesPerLine;
        const int32_t x = m.xv * v + m.xw * (w - 1) + m.xh * (h - 1);  // source pixel of u = 0
        const int32_t y = m.yv * v + m.yw * (w - 1) + m.yh * (h - 1);
        if (s.PixelType == PX_BINARY) {
            for (int32_t u = 0; u < d.Width; ++u) {
                const uint8_t* row = s.Data + static_cast<size_t>(StoredRow(s, y + m.yu * u)) * s.BytesPerLine;
                zofCleanAndSetBitAtBuffer(to, u, zofGetBitAtBuffer(row, x + m.xu * u));
            }
            continue;
        }
        const uint8_t* from = s.Data + static_cast<size_t>(StoredRow(s, y)) * s.BytesPerLine + x * bpp;
        GatherRow(to, from, m.xu * bpp + m.yu * rowStep, d.Width, static_cast<size_t>(bpp));
    }
    ZeroRowPadding(&d);
    *result = RecordOwning(&d);
    return *result != nullptr ? 0 : ZELBASE_ERR_MEMORY;
}

extern "C" ZELBASE_API uint16_t zelConvertPixelType(const BitmapRecord* bitmap, uint16_t pixelType,
                                                    BitmapRecord** result) {
    if (result == nullptr) return ZELBASE_ERR_PARAMETER;
    *result = nullptr;
    WorkBitmap s;
    if (bitmap == nullptr) return ZELBASE_ERR_PARAMETER;
    zel::ToWorkBitmap(&s, bitmap);
    if (!WorkIsReadable(s)) return ZELBASE_ERR_PARAMETER;
    WorkBitmap d;
    const uint16_t code = ConvertBitmap(s, pixelType, &d);
    if (code != 0) return code;
    *result = RecordOwning(&d);
    return *result != nullptr ? 0 : ZELBASE_ERR_MEMORY;
}
