// SPDX-License-Identifier: MIT
// BMP reading and writing: the whole file read into memory (within the
// decoders' memory bound) and handed to the shared BMP codec (win/bmp_file.h),
// whose packed-DIB reader and writer are the extension library's own, so that
// there is one reader and one writer of DIBs.
#include <cstring>

#include "formats/codec.h"
#include "win/bmp_file.h"

namespace zelbase {
namespace {

// LoadInfo: Components 1 for palette and 1-bit files, 3 for 16 and 24 bits,
// 4 for 32 bits; BitsPerComponent the index bits of palette files, 8 for 24
// and 32 bits, 5 for 16 bits (the usual 5-5-5 and 5-6-5 fields).
uint16_t DecodeBmp(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    BitmapRecord* dib = nullptr;
    uint16_t code = zel::win::ReadBmpFile(bytes, size, &dib);
    uint16_t bitCount = 0;
    if (code == 0 && size >= zel::win::kBmpFileHeader + 16)
        bitCount = static_cast<uint16_t>(bytes[zel::win::kBmpFileHeader + 14] | bytes[zel::win::kBmpFileHeader + 15] << 8);
    if (code != 0) return code;

    WorkBitmap d;
    zel::ToWorkBitmap(&d, dib);
    if (!WithinLoadLimit(target, d.PixelType, d.BitsPerComponent, static_cast<uint32_t>(d.Width),
                         static_cast<uint32_t>(d.Height))) {
        zelFreeBitmap(dib);
        return ZELBASE_ERR_MEMORY;
    }
    WorkBitmap& b = *out;
    if (target.bottomUp && d.RowAlignment == target.rowAlignment) {
        // The reader's own layout: its buffers are taken over.
        b = d;
        zelMemoryFree(dib);
    } else {
        if (!AllocateWork(&b, d.PixelType, target.rowAlignment, d.Width, d.Height, d.BitsPerComponent, false)) {
            zelFreeBitmap(dib);
            return ZELBASE_ERR_MEMORY;
        }
        b.Origin = target.bottomUp ? ZEL_ORIGIN_BOTTOM_UP : 0;
        const size_t rowBytes = PixelRowBytes(d.PixelType, d.BytesPerPixel, d.Width);
        for (int32_t y = 0; y < d.Height; ++y)
            std::memcpy(b.Data + static_cast<size_t>(StoredRow(b, y)) * b.BytesPerLine,
                        d.Data + static_cast<size_t>(StoredRow(d, y)) * d.BytesPerLine, rowBytes);
        if (b.ColorMap != nullptr && d.ColorMap != nullptr) std::memcpy(b.ColorMap, d.ColorMap, ZEL_COLORMAP_BYTES);
        b.ColorCount = d.ColorCount;
        b.TransparentColorIndex = d.TransparentColorIndex;
        zelFreeBitmap(dib);
    }
    info->Width = b.Width;
    info->Height = b.Height;
    info->Components = bitCount <= 8 ? 1 : bitCount == 32 ? 4 : 3;
    info->BitsPerComponent = bitCount <= 8 ? bitCount : bitCount == 16 ? 5 : 8;
    return 0;
}

uint16_t EncodeBmp(const WorkBitmap& w, int, ByteSink* sink) {
    BitmapRecord record;
    std::memset(&record, 0, sizeof record);
    zel::ToBitmapRecord(&record, &w);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    const uint16_t code = zel::win::BmpFileOfBitmap(&record, &bytes, &size);
    if (code != 0) return code;
    sink->Write(bytes, size);
    zelMemoryFree(bytes);
    return 0;
}

bool SniffBmp(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

}  // namespace

const Codec kBmpCodec = {ZELBASE_FORMAT_BMP, SniffBmp, DecodeBmp, EncodeBmp};

}  // namespace zelbase
