// SPDX-License-Identifier: MIT
// Colour-depth conversion, conversion between pixel types, and pen colours.
#include <cstring>

#include "base_internal.h"

namespace zelbase {

namespace {

inline uint8_t GreyIntensity(uint32_t level, int32_t levels) {
    // Level v of n stands for v * 255 / (n - 1); a count outside 2..255 means
    // the full 256 levels.
    if (levels < 2 || levels > 255) return static_cast<uint8_t>(level);
    if (level > static_cast<uint32_t>(levels - 1)) level = static_cast<uint32_t>(levels - 1);
    return static_cast<uint8_t>(level * 255u / static_cast<uint32_t>(levels - 1));
}

inline uint16_t Sample16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

void ReadRowRgba(const WorkBitmap& b, int32_t y, uint8_t* rgba) {
    const uint8_t* row = b.Data + static_cast<size_t>(y) * b.BytesPerLine;
    const bool wide = b.BitsPerComponent == 16;
    const uint8_t* map = b.ColorMap;
    switch (b.PixelType) {
        case PX_BINARY:
            for (int32_t x = 0; x < b.Width; ++x, rgba += 4) {
                const int bit = zofGetBitAtBuffer(row, x);
                if (map != nullptr) {
                    rgba[0] = map[bit];
                    rgba[1] = map[256 + bit];
                    rgba[2] = map[512 + bit];
                } else {
                    rgba[0] = rgba[1] = rgba[2] = bit ? 255 : 0;
                }
                rgba[3] = 255;
            }
            return;
        case PX_GREY:
            for (int32_t x = 0; x < b.Width; ++x, rgba += 4) {
                const uint8_t v = wide ? To8(Sample16(row + 2 * static_cast<size_t>(x))) : GreyIntensity(row[x], b.ColorCount);
                rgba[0] = rgba[1] = rgba[2] = v;
                rgba[3] = 255;
            }
            return;
        case PX_INDEXED:
            for (int32_t x = 0; x < b.Width; ++x, rgba += 4) {
                const uint8_t i = row[x];
                if (map != nullptr) {
                    rgba[0] = map[i];
                    rgba[1] = map[256 + i];
                    rgba[2] = map[512 + i];
                } else {
                    rgba[0] = rgba[1] = rgba[2] = i;
                }
                rgba[3] = (b.TransparentColorIndex >= 0 && i == b.TransparentColorIndex) ? 0 : 255;
            }
            return;
        default: break;
    }
    Channels c;
    if (!ChannelsOf(b.PixelType, &c)) return;
    const size_t step = b.BytesPerPixel;
    for (int32_t x = 0; x < b.Width; ++x, rgba += 4) {
        const uint8_t* p = row + static_cast<size_t>(x) * step;
        if (wide) {
            rgba[0] = To8(Sample16(p + 2 * c.r));
            rgba[1] = To8(Sample16(p + 2 * c.g));
            rgba[2] = To8(Sample16(p + 2 * c.b));
            rgba[3] = c.a >= 0 ? To8(Sample16(p + 2 * c.a)) : 255;
        } else {
            rgba[0] = p[c.r];
            rgba[1] = p[c.g];
            rgba[2] = p[c.b];
            rgba[3] = c.a >= 0 ? p[c.a] : 255;
        }
    }
}

void FillQuantizerMap(uint8_t* map) {
    std::memset(map, 0, ZEL_COLORMAP_BYTES);
    for (int i = 0; i < 256; ++i) {
        map[i] = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
        map[256 + i] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
        map[512 + i] = static_cast<uint8_t>((i & 3) * 255 / 3);
    }
}

void WriteRowRgba(WorkBitmap* b, int32_t y, const uint8_t* rgba) {
    uint8_t* row = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
    switch (b->PixelType) {
        case PX_BINARY:
            for (int32_t x = 0; x < b->Width; ++x, rgba += 4)
                zofCleanAndSetBitAtBuffer(row, x, Luminance(rgba[0], rgba[1], rgba[2]) >= 128 ? 1 : 0);
            return;
        case PX_GREY:
            for (int32_t x = 0; x < b->Width; ++x, rgba += 4) row[x] = Luminance(rgba[0], rgba[1], rgba[2]);
            return;
        case PX_INDEXED:
            // Nearest level of each channel of the 3-3-2 palette.
            for (int32_t x = 0; x < b->Width; ++x, rgba += 4)
                row[x] = static_cast<uint8_t>((((rgba[0] * 7 + 127) / 255) << 5) | (((rgba[1] * 7 + 127) / 255) << 2) |
                                              ((rgba[2] * 3 + 127) / 255));
            return;
        default: break;
    }
    Channels c;
    if (!ChannelsOf(b->PixelType, &c)) return;
    for (int32_t x = 0; x < b->Width; ++x, rgba += 4) {
        uint8_t* p = row + static_cast<size_t>(x) * b->BytesPerPixel;
        p[c.r] = rgba[0];
        p[c.g] = rgba[1];
        p[c.b] = rgba[2];
        if (c.a >= 0) p[c.a] = rgba[3];
    }
}

uint16_t ConvertBitmap(const WorkBitmap& s, uint16_t pixelType, WorkBitmap* out) {
    Layout layout;
    if (!LayoutOf(pixelType, 0, &layout)) return ZELBASE_ERR_CONVERSION;
    WorkBitmap d;
    if (!zofAllockEx(&d, pixelType, s.RowAlignment, s.Width, s.Height, 0)) return ZELBASE_ERR_MEMORY;
    const bool keepIndices = pixelType == PX_INDEXED && s.BitsPerComponent == 8 &&
                             (s.PixelType == PX_INDEXED || s.PixelType == PX_GREY);
    if (keepIndices) {
        // Indices (or grey levels) stay; the map is the source's (or a ramp of
        // the source's grey levels).
        if (s.PixelType == PX_INDEXED && s.ColorMap != nullptr) std::memcpy(d.ColorMap, s.ColorMap, ZEL_COLORMAP_BYTES);
        if (s.PixelType == PX_GREY)
            for (int i = 0; i < 256; ++i)
                d.ColorMap[i] = d.ColorMap[256 + i] = d.ColorMap[512 + i] = GreyIntensity(static_cast<uint32_t>(i), s.ColorCount);
        d.ColorCount = s.PixelType == PX_INDEXED ? s.ColorCount : 256;
        d.TransparentColorIndex = s.PixelType == PX_INDEXED ? s.TransparentColorIndex : -1;
        for (int32_t y = 0; s.Width > 0 && y < s.Height; ++y)
            std::memcpy(d.Data + static_cast<size_t>(y) * d.BytesPerLine, s.Data + static_cast<size_t>(y) * s.BytesPerLine,
                        static_cast<size_t>(s.Width));
    } else if (s.Width > 0 && s.Height > 0) {
        if (pixelType == PX_INDEXED) FillQuantizerMap(d.ColorMap);
        auto* rgba = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(s.Width) * 4));
        if (rgba == nullptr) {
            zofFree(&d);
            return ZELBASE_ERR_MEMORY;
        }
        for (int32_t y = 0; y < s.Height; ++y) {
            ReadRowRgba(s, y, rgba);
            WriteRowRgba(&d, y, rgba);
        }
        zelMemoryFree(rgba);
    } else if (pixelType == PX_INDEXED) {
        FillQuantizerMap(d.ColorMap);
    }
    if (!CopyExtendedChecked(&d, &s)) {
        zofFree(&d);
        return ZELBASE_ERR_MEMORY;
    }
    *out = d;
    return 0;
}

}  // namespace zelbase

using namespace zelbase;

// Converts in place. Mode 19: PX_RGB, 8 bits per component, no colour map
// (ColorCount 0, TransparentColorIndex -1). Mode 9: PX_GREY with 256 levels
// (8 bits, a grey ramp colour map), each pixel the luminance of its colour.
// Every pixel type and 16-bit bitmaps are accepted; alpha is dropped. Size,
// origin, row alignment, base words, reserved fields and attached data stay.
// A bitmap already of the target kind is left as it is. Codes: 0, 16 (null or
// unreadable bitmap, unknown mode), 5 out of memory (bitmap unchanged).
extern "C" ZELBASE_API uint16_t zelChangeColorDepth(BitmapRecord* bitmap, void* reserved1, int32_t mode,
                                                    void* reserved2) {
    (void)reserved1;
    (void)reserved2;
    if (bitmap == nullptr || (mode != ZELBASE_DEPTH_RGB && mode != ZELBASE_DEPTH_GREY)) return ZELBASE_ERR_PARAMETER;
    WorkBitmap s;
    zel::ToWorkBitmap(&s, bitmap);
    if (!WorkIsReadable(s)) return ZELBASE_ERR_PARAMETER;
    const uint16_t target = mode == ZELBASE_DEPTH_RGB ? PX_RGB : PX_GREY;
    if (s.PixelType == target && s.BitsPerComponent == 8 && (target == PX_RGB || bitmap->ColorCount == 256) &&
        (target == PX_RGB || bitmap->ColorMap != nullptr))
        return 0;
    // The attached blocks stay with the record: convert without them.
    s.Attached1 = s.Attached2 = s.Attached3 = nullptr;
    WorkBitmap d;
    const uint16_t code = ConvertBitmap(s, target, &d);
    if (code != 0) return code;
    if (target == PX_RGB) {
        zelMemoryFree(d.ColorMap);
        d.ColorMap = nullptr;
        d.ColorCount = 0;
    }
    d.TransparentColorIndex = -1;
    zelMemoryFree(bitmap->Data);
    zelMemoryFree(bitmap->ColorMap);
    d.Attached1 = bitmap->Attached1;
    d.Attached2 = bitmap->Attached2;
    d.Attached3 = bitmap->Attached3;
    d.RowAlignment = bitmap->RowAlignment == 0 ? 1 : bitmap->RowAlignment;
    zel::ToBitmapRecord(bitmap, &d);
    return 0;
}

// Pen bytes. Each 16-bit field of the colour is taken as a 0..255 value, larger
// values clamped to 255. Colour types: red, green, blue (and alpha as given) at
// the type's byte positions. PX_GREY: the luminance (299 R + 587 G + 114 B) /
// 1000, rounded, as the nearest of the bitmap's ColorCount levels. PX_INDEXED:
// the nearest of the first ColorCount colour-map entries (squared distance in
// RGB, the lowest index on a tie). PX_BINARY: one byte, 1 when the luminance is
// at least 128, else 0. Codes: 0; 16 for null arguments, an unknown type, a
// 16-bit bitmap, a PX_INDEXED bitmap without colour map or with ColorCount
// outside 1..256.
extern "C" ZELBASE_API uint16_t zelGetColorArray(const BitmapRecord* bitmap, const ColorRecord* color,
                                                 uint8_t* buffer) {
    if (bitmap == nullptr || color == nullptr || buffer == nullptr) return ZELBASE_ERR_PARAMETER;
    if (bitmap->BitsPerComponent > 8) return ZELBASE_ERR_PARAMETER;
    auto clamp = [](uint16_t v) -> int { return v > 255 ? 255 : v; };
    const int r = clamp(color->Red), g = clamp(color->Green), b = clamp(color->Blue), a = clamp(color->Alpha);
    const int lum = Luminance(r, g, b);
    switch (bitmap->PixelType) {
        case PX_BINARY:
            buffer[0] = lum >= 128 ? 1 : 0;
            return 0;
        case PX_GREY: {
            const int n = (bitmap->ColorCount >= 2 && bitmap->ColorCount <= 256) ? bitmap->ColorCount : 256;
            // The level whose intensity v * 255 / (n - 1) is nearest.
            int best = 0, bestDistance = 1 << 30;
            for (int v = (lum * (n - 1)) / 255; v <= (lum * (n - 1)) / 255 + 1 && v < n; ++v) {
                const int d = lum - v * 255 / (n - 1);
                const int dd = d < 0 ? -d : d;
                if (dd < bestDistance) {
                    bestDistance = dd;
                    best = v;
                }
            }
            buffer[0] = static_cast<uint8_t>(best);
            return 0;
        }
        case PX_INDEXED: {
            const uint8_t* map = bitmap->ColorMap;
            if (map == nullptr || bitmap->ColorCount < 1 || bitmap->ColorCount > 256) return ZELBASE_ERR_PARAMETER;
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < bitmap->ColorCount; ++i) {
                const long dr = r - map[i], dg = g - map[256 + i], db = b - map[512 + i];
                const long d = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            buffer[0] = static_cast<uint8_t>(best);
            return 0;
        }
        default: break;
    }
    Channels c;
    if (!ChannelsOf(bitmap->PixelType, &c)) return ZELBASE_ERR_PARAMETER;
    buffer[c.r] = static_cast<uint8_t>(r);
    buffer[c.g] = static_cast<uint8_t>(g);
    buffer[c.b] = static_cast<uint8_t>(b);
    if (c.a >= 0) buffer[c.a] = static_cast<uint8_t>(a);
    return 0;
}
