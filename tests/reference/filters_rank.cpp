// SPDX-License-Identifier: MIT
#include "reference/filters_rank.h"

#include <algorithm>
#include <cstring>

#include "zel.h"
#include "zelbase.h"

namespace zelref {
namespace {

// Computes rank filters, noise reduction and a drop shadow. RankFilter and ReduceNoise pass a
// function to PerComponent, which calls it for each byte in memory order and collects the results,
// reading the source through At. DropShadow works differently: it builds a larger bitmap, paints a
// blurred shadow taken from a small mask and then copies the picture over it.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Component c of the pixel at column x of row y, with the edge rule: positions
// outside the bitmap read the nearest pixel inside it.
uint8_t At(const BitmapRecord* s, int x, int y, int c) {
    x = Clamp(x, 0, s->Width - 1);
    y = Clamp(y, 0, s->Height - 1);
    return s->Data[static_cast<size_t>(y) * s->BytesPerLine + static_cast<size_t>(x) * s->BytesPerPixel + c];
}

template <typename F>
std::vector<uint8_t> PerComponent(const BitmapRecord* s, F value) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(s->Width) * s->Height * s->BytesPerPixel);
    for (int y = 0; y < s->Height; ++y)
        for (int x = 0; x < s->Width; ++x)
            for (int c = 0; c < s->BytesPerPixel; ++c) out.push_back(value(x, y, c));
    return out;
}

}  // namespace

std::vector<uint8_t> RankFilter(const BitmapRecord* s, Rank op, int n) {
    const int h = n / 2;
    return PerComponent(s, [&](int x, int y, int c) -> uint8_t {
        // Window position (r, q) is column x - h + q of row y - h + r.
        auto w = [&](int r, int q) { return At(s, x - h + q, y - h + r, c); };
        switch (op) {
            case Rank::Maximum: {
                int m = 0;
                for (int r = 0; r < n; ++r)
                    for (int q = 0; q < n; ++q) m = std::max<int>(m, w(r, q));
                return static_cast<uint8_t>(m);
            }
            case Rank::Minimum: {
                int m = 255;
                for (int r = 0; r < n; ++r)
                    for (int q = 0; q < n; ++q) m = std::min<int>(m, w(r, q));
                return static_cast<uint8_t>(m);
            }
            case Rank::MedianBox: {
                // Room for 15 x 15 values, so n must not exceed 15.
                uint8_t list[225];
                int k = 0;
                for (int r = 0; r < n; ++r)
                    for (int q = 0; q < n; ++q) list[k++] = w(r, q);
                std::sort(list, list + k);
                // The middle of an odd count: for n = 3, index 4 of 9.
                return list[(n * n) / 2];
            }
            case Rank::MedianCross: {
                // A cross of size 15 has 29 values. The column loop leaves out the centre because
                // the row loop adds it, giving 2n - 1 values with the median at index n - 1.
                uint8_t list[29];
                int k = 0;
                for (int r = 0; r < n; ++r)
                    if (r != h) list[k++] = w(r, h);
                for (int q = 0; q < n; ++q) list[k++] = w(h, q);
                std::sort(list, list + k);
                return list[n - 1];
            }
        }
        return 0;
    });
}

std::vector<uint8_t> ReduceNoise(const BitmapRecord* s) {
    return PerComponent(s, [&](int x, int y, int c) -> uint8_t {
        const int p = At(s, x, y, c);
        const int inner = At(s, x, y - 1, c) + At(s, x, y + 1, c) + At(s, x - 1, y, c) + At(s, x + 1, y, c);
        const int outer = At(s, x, y - 2, c) + At(s, x, y + 2, c) + At(s, x - 2, y, c) + At(s, x + 2, y, c);
        // The weights 7 + 4 * 3 - 4 add up to 15, so a flat area is unchanged. A lone 255 among
        // zeros becomes 119, and the negative outer weights make the clamp necessary.
        const int v = (7 * p + 3 * inner - outer) / 15;
        return static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    });
}

// Returns a new bitmap that the caller must free, or null when an allocation fails. The number of
// blur passes and the width of the soft border follow a; b is how far the shadow is shifted.
BitmapRecord* DropShadow(const BitmapRecord* src, int a, int b) {
    const int W0 = src->Width, H0 = src->Height, bpp = src->BytesPerPixel;
    // Extra width and height for border and shift: a = 2 and b = 4 give 18.
    const int G = 2 * b + 5 * a;
    BitmapRecord* canvas = zelAllockBitmap(src->PixelType, W0 + G, H0 + G, src->RowAlignment, nullptr);
    if (canvas == nullptr) return nullptr;
    std::memset(canvas->Data, 255, static_cast<size_t>(canvas->BytesPerLine) * canvas->Height);
    canvas->ColorCount = src->ColorCount;
    canvas->TransparentColorIndex = src->TransparentColorIndex;
    if (src->ColorMap && canvas->ColorMap) std::memcpy(canvas->ColorMap, src->ColorMap, ZEL_COLORMAP_BYTES);

    BitmapRecord* mask = zelAllockBitmap(PX_GREY, 64, 64, 4, nullptr);
    // The canvas is already allocated and has to be released on this path.
    if (mask == nullptr) {
        zelFreeBitmap(canvas);
        return nullptr;
    }
    mask->ColorCount = 256;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            // A black square inside a white border 2 * a wide, so the blur has room to spread
            // outwards.
            const bool white = i < 2 * a || i > 63 - 2 * a || j < 2 * a || j > 63 - 2 * a;
            mask->Data[i * mask->BytesPerLine + j] = white ? 255 : 0;
        }
    for (int pass = 0; pass < a; ++pass) zelGaussianBlur(mask, nullptr, 7);

    // The bytes that receive the shadow: the colour bytes of each type.
    int first = 0, m = bpp < 3 ? bpp : 3;
    // The alpha byte comes first in these types and keeps the 255 from the fill.
    if (src->PixelType == PX_ARGB || src->PixelType == PX_ABGR) first = 1;

    // With a = 2 and b = 4 the shadow area starts at 9. Its black part begins 2 * a further on, at
    // 13, which is b to the right of and below the picture's corner.
    const int left = G / 2 - 2 * a + b, top = left;
    const int SW = W0 + 4 * a, SH = H0 + 4 * a;
    const int imageLeft = G / 2, imageTop = G / 2;
    for (int j = 0; j < SH; ++j)
        for (int k = 0; k < SW; ++k) {
            const int cx = left + k, cy = top + j;
            int sx, sy;
            if (32 < k && k < SW - 32 && 32 < j && j < SH - 32) {
                sx = 32;
                sy = 32;
            } else {
                // Stretches the mask to any size: near an edge the distance to it is the mask
                // index, in between it is 32. For SW = 100, k = 10 and k = 90 both read column 10,
                // so only indices 0 to 32 are used.
                sx = k <= 32 ? k : (k < SW - 32 ? 32 : SW - k);
                sy = j <= 32 ? j : (j < SH - 32 ? 32 : SH - j);
            }
            uint8_t* px = canvas->Data + static_cast<size_t>(cy) * canvas->BytesPerLine + static_cast<size_t>(cx) * bpp;
            for (int i = 0; i < m; ++i) px[first + i] = mask->Data[sy * mask->BytesPerLine + sx];
        }
    // The picture goes on last to cover the shadow beneath it. Rows are copied one by one without
    // padding, because the two bitmaps differ in row length.
    for (int y = 0; y < H0; ++y)
        std::memcpy(canvas->Data + static_cast<size_t>(imageTop + y) * canvas->BytesPerLine +
                        static_cast<size_t>(imageLeft) * bpp,
                    src->Data + static_cast<size_t>(y) * src->BytesPerLine, static_cast<size_t>(W0) * bpp);
    zelFreeBitmap(mask);
    return canvas;
}

}  // namespace zelref
