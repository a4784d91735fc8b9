// SPDX-License-Identifier: MIT
// The palette image a palette format (GIF) stores for any bitmap.
#include <cstring>

#include "formats/codec.h"

namespace zelbase {

// Builds in d an indexed bitmap whose ColorCount tells EncodeGif how large a colour table to
// write. Bilevel input is expanded here bit by bit; the rest goes through ConvertBitmap, after
// which the palette length is worked out from the source type.
uint16_t PaletteImageOf(const WorkBitmap& s, WorkBitmap* d) {
    if (s.PixelType == PX_BINARY) {
        // The two colour-map entries, in the bitmap's own polarity.
        if (!zofAllockEx(d, PX_INDEXED, 1, s.Width, s.Height, 8)) return ZELBASE_ERR_MEMORY;
        // Rows are copied below by stored index, so d must share the row order or the image would
        // flip.
        d->Origin = s.Origin;
        std::memset(d->ColorMap, 0, ZEL_COLORMAP_BYTES);
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c)
                d->ColorMap[256 * c + i] = s.ColorMap != nullptr ? s.ColorMap[256 * c + i] : static_cast<uint8_t>(255 * i);
        for (int32_t y = 0; y < s.Height; ++y) {
            const uint8_t* from = s.Data + static_cast<size_t>(y) * s.BytesPerLine;
            uint8_t* to = d->Data + static_cast<size_t>(y) * d->BytesPerLine;
            for (int32_t x = 0; x < s.Width; ++x) to[x] = static_cast<uint8_t>(zofGetBitAtBuffer(from, x));
        }
        d->ColorCount = 2;
        return 0;
    }
    WorkBitmap grey;
    // Zeroed because zofFree below runs even when no 16-bit conversion filled it.
    std::memset(&grey, 0, sizeof grey);
    const WorkBitmap* from = &s;
    if (s.PixelType == PX_GREY && s.BitsPerComponent == 16) {
        const uint16_t code = ConvertBitmap(s, PX_GREY, &grey);
        if (code != 0) return code;
        from = &grey;
    }
    // Indices and grey levels are kept; colours take the fixed 3-3-2 palette.
    const uint16_t code = ConvertBitmap(*from, PX_INDEXED, d);
    zofFree(&grey);
    if (code != 0) return code;
    int count = 256;
    // A grey ColorCount outside 2 .. 256 means the full 256 levels.
    if (from->PixelType == PX_GREY && from->ColorCount >= 2 && from->ColorCount <= 256) count = from->ColorCount;
    if (from->PixelType == PX_INDEXED) {
        count = from->ColorCount >= 1 && from->ColorCount <= 256 ? from->ColorCount : 256;
        // Pixels may exceed the declared count: with ColorCount 4 and a pixel of 9, count becomes
        // 10, so GifBitSize gives 4 bits and 16 entries.
        for (int32_t y = 0; y < d->Height; ++y) {
            const uint8_t* row = d->Data + static_cast<size_t>(y) * d->BytesPerLine;
            for (int32_t x = 0; x < d->Width; ++x)
                if (row[x] >= count) count = row[x] + 1;
        }
    }
    d->ColorCount = static_cast<int16_t>(count);
    return 0;
}

}  // namespace zelbase
