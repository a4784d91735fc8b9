// SPDX-License-Identifier: MIT
// BMP reading and writing: the whole file read into memory (within the
// decoders' memory bound) and handed to the shared BMP codec (win/bmp_file.h),
// whose packed-DIB reader and writer are the extension library's own, so that
// there is one reader and one writer of DIBs.
#include <cstring>

#include "image_io.h"
#include "win/bmp_file.h"

namespace zelbase {
namespace {

// The file's bytes from its start, in a block from zelMemoryAlloc. 5 when it
// is larger than the memory bound (a link to a device without end is read
// only that far) or memory runs out, 22 on a read error.
uint16_t ReadWholeFile(FILE* file, uint8_t** bytes, size_t* size) {
    *bytes = nullptr;
    *size = 0;
    size_t capacity = 1 << 16, used = 0;
    uint8_t* buffer = static_cast<uint8_t*>(zelMemoryAlloc(capacity));
    if (buffer == nullptr) return ZELBASE_ERR_MEMORY;
    for (;;) {
        used += std::fread(buffer + used, 1, capacity - used, file);
        if (used < capacity) break;
        if (!WithinMemoryBound(static_cast<uint64_t>(capacity) * 2)) {
            zelMemoryFree(buffer);
            return ZELBASE_ERR_MEMORY;
        }
        uint8_t* larger = static_cast<uint8_t*>(zelMemoryAlloc(capacity * 2));
        if (larger == nullptr) {
            zelMemoryFree(buffer);
            return ZELBASE_ERR_MEMORY;
        }
        std::memcpy(larger, buffer, used);
        zelMemoryFree(buffer);
        buffer = larger;
        capacity *= 2;
    }
    if (std::ferror(file)) {
        zelMemoryFree(buffer);
        return ZELBASE_ERR_FILE_DATA;
    }
    *bytes = buffer;
    *size = used;
    return 0;
}

}  // namespace

// LoadInfo: Components 1 for palette and 1-bit files, 3 for 16 and 24 bits,
// 4 for 32 bits; BitsPerComponent the index bits of palette files, 8 for 24
// and 32 bits, 5 for 16 bits (the usual 5-5-5 and 5-6-5 fields).
uint16_t LoadBmp(FILE* file, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    uint8_t* bytes;
    size_t size;
    uint16_t code = ReadWholeFile(file, &bytes, &size);
    if (code != 0) return code;
    BitmapRecord* dib = nullptr;
    code = zel::win::ReadBmpFile(bytes, size, &dib);
    uint16_t bitCount = 0;
    if (code == 0 && size >= zel::win::kBmpFileHeader + 16)
        bitCount = static_cast<uint16_t>(bytes[zel::win::kBmpFileHeader + 14] | bytes[zel::win::kBmpFileHeader + 15] << 8);
    zelMemoryFree(bytes);
    if (code != 0) return code;

    WorkBitmap d;
    zel::ToWorkBitmap(&d, dib);
    const uint16_t finalType = target.pixelType != 0 ? target.pixelType : d.PixelType;
    if (!WithinLoadLimit(d.PixelType, d.BitsPerComponent, static_cast<uint32_t>(d.Width),
                         static_cast<uint32_t>(d.Height), target.rowAlignment) ||
        !WithinLoadLimit(finalType, finalType == PX_BINARY ? 1 : 8, static_cast<uint32_t>(d.Width),
                         static_cast<uint32_t>(d.Height), target.rowAlignment)) {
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
        ZeroRowPadding(&b);
        if (b.ColorMap != nullptr && d.ColorMap != nullptr) std::memcpy(b.ColorMap, d.ColorMap, ZEL_COLORMAP_BYTES);
        b.ColorCount = d.ColorCount;
        b.TransparentColorIndex = d.TransparentColorIndex;
        zelFreeBitmap(dib);
    }
    info->FileFormat = ZELBASE_FORMAT_BMP;
    info->Width = b.Width;
    info->Height = b.Height;
    info->Components = bitCount <= 8 ? 1 : bitCount == 32 ? 4 : 3;
    info->BitsPerComponent = bitCount <= 8 ? bitCount : bitCount == 16 ? 5 : 8;
    return 0;
}

}  // namespace zelbase
