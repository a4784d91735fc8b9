// SPDX-License-Identifier: MIT
// zelLoadBitmap and zelSaveBitmap: file handling, format detection by
// signature, and the load parameters.
#include <cstdio>
#include <cstring>

#include "common/file_save.h"
#include "image_io.h"
#include "win/bmp_file.h"
#include "common/decoder_limits.h"

namespace zelbase {

bool WithinLoadLimit(uint16_t pixelType, uint16_t bitsPerComponent, uint32_t width, uint32_t height,
                     uint16_t rowAlignment) {
    Layout layout;
    int32_t bytesPerLine;
    if (width > INT32_MAX || height > INT32_MAX || !LayoutOf(pixelType, bitsPerComponent, &layout) ||
        !LineBytes(pixelType, layout, static_cast<int32_t>(width), rowAlignment, &bytesPerLine))
        return false;
    return WithinMemoryBound(static_cast<uint64_t>(bytesPerLine) * height);
}

bool WithinMemoryBound(uint64_t bytes) {
    return bytes <= kMaxImageBytes && bytes <= zel::platform::DecoderMemoryBound();
}

}  // namespace zelbase

using namespace zelbase;

namespace {

bool KnownPixelType(uint16_t t) {
    Layout layout;
    return LayoutOf(t, 0, &layout);
}

}  // namespace

// Reads a PNG, JPEG or BMP file, recognised by its first bytes whatever its
// name.
//
// Natural types: PNG grey of 1 bit -> PX_BINARY; grey of 2, 4, 8 bits -> PX_GREY
// (256 levels, 2 and 4 bits scaled up); 16-bit grey -> PX_GREY of 16 bits per
// component; grey with alpha -> PX_RGBA; palette -> PX_INDEXED with the palette
// in the colour map and ColorCount its length (tRNS: the first fully
// transparent entry becomes TransparentColorIndex, other transparency is
// ignored); RGB -> PX_RGB; RGBA -> PX_RGBA; 16-bit colour files keep 16 bits
// per component (samples in native byte order). JPEG grey -> PX_GREY; colour ->
// PX_RGB; CMYK and YCCK -> PX_RGB converted. BMP: as the packed-DIB reader
// reads the DIB (bmp_io.cpp).
//
// Load parameters (may be null): Origin with the bottom-up flag stores rows
// bottom-up; RowAlignment (0 = 1) aligns BytesPerLine; PixelType nonzero
// converts the result to that type with 8 bits per component (colour types by
// channel, PX_GREY by luminance, PX_BINARY by luminance >= 128, PX_INDEXED by
// the fixed 3-3-2 palette, or by keeping the indices/levels of a palette or grey
// file); Flags and the reserved fields have no effect here.
//
// Codes: 16 null name or bitmap address or RowAlignment above 65535, 20
// cannot open, 21 not PNG, JPEG or BMP, 22 damaged or truncated, 5 out of
// memory or a decoded size beyond 2^31 bytes, 23 PixelType not a pixel type. On
// failure *bitmap is null. info (may be null) is filled on success and zeroed
// otherwise.
extern "C" ZELBASE_API uint16_t zelLoadBitmap(const char* fileName, BitmapRecord** bitmap, LoadParameters* params,
                                              LoadInfo* info) {
    if (info != nullptr) std::memset(info, 0, sizeof *info);
    if (bitmap == nullptr) return ZELBASE_ERR_PARAMETER;
    *bitmap = nullptr;
    if (fileName == nullptr) return ZELBASE_ERR_PARAMETER;
    LoadTarget target{false, 1, 0};
    if (params != nullptr) {
        target.bottomUp = (params->Origin & ZEL_ORIGIN_BOTTOM_UP) != 0;
        if (params->RowAlignment > 0xFFFF) return ZELBASE_ERR_PARAMETER;
        target.rowAlignment = params->RowAlignment == 0 ? 1 : static_cast<uint16_t>(params->RowAlignment);
        target.pixelType = params->PixelType;
        if (target.pixelType != 0 && !KnownPixelType(target.pixelType)) return ZELBASE_ERR_CONVERSION;
    }
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return ZELBASE_ERR_FILE_OPEN;
    unsigned char signature[8] = {0};
    const size_t got = std::fread(signature, 1, sizeof signature, file);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    int format = 0;
    if (got == 8 && std::memcmp(signature, kPng, 8) == 0) format = ZELBASE_FORMAT_PNG;
    else if (got >= 3 && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF) format = ZELBASE_FORMAT_JPEG;
    else if (got >= 2 && signature[0] == 'B' && signature[1] == 'M') format = ZELBASE_FORMAT_BMP;
    if (format == 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return ZELBASE_ERR_FILE_FORMAT;
    }
    WorkBitmap w;
    LoadInfo local;
    std::memset(&local, 0, sizeof local);
    uint16_t code = format == ZELBASE_FORMAT_PNG    ? LoadPng(file, target, &w, &local)
                    : format == ZELBASE_FORMAT_JPEG ? LoadJpeg(file, target, &w, &local)
                                                    : LoadBmp(file, target, &w, &local);
    std::fclose(file);
    if (code != 0) return code;
    if (target.pixelType != 0 && (w.PixelType != target.pixelType || w.BitsPerComponent == 16)) {
        WorkBitmap converted;
        code = ConvertBitmap(w, target.pixelType, &converted);
        zofFree(&w);
        if (code != 0) return code;
        w = converted;
    }
    auto* record = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
    if (record == nullptr) {
        zofFree(&w);
        return ZELBASE_ERR_MEMORY;
    }
    std::memset(record, 0, sizeof *record);
    RecordFromWork(record, &w);
    *bitmap = record;
    if (info != nullptr) *info = local;
    return 0;
}

// Writes a PNG (format 1), JPEG (format 2) or BMP (format 3) file, rows in
// display order (a bottom-up bitmap is written top row first; BMP rows are
// stored bottom-up, as in any packed DIB).
//
// PNG: PX_GREY 8-bit grey (fewer levels are written as their intensities),
// 16-bit bitmaps as 16-bit PNG; PX_INDEXED as a palette of max(ColorCount,
// highest index + 1) entries with TransparentColorIndex as a transparent tRNS
// entry; PX_BINARY as 1-bit grey (a colour map other than black/white as a
// two-entry palette); colour types as RGB or RGBA. JPEG (quality 1..100):
// PX_GREY and PX_BINARY as grey, everything else as RGB, alpha dropped, 16-bit
// samples scaled to 8 bits. BMP: every pixel type as the packed-DIB writer
// lays it out (grey and indexed bitmaps as 8-bit rows with their colour
// table, PX_BINARY as 1-bit rows, colour types as 24- or 32-bit BGR(A));
// 16-bit bitmaps have no DIB form and are refused with 16.
//
// The file is written through SaveFileSafely (common/file_save.h): an existing file
// is replaced only by a complete new one and is never lost on failure.
//
// Codes: 16 null name, unreadable bitmap, empty bitmap, unknown format or
// quality outside 1..100 for JPEG; 20 the file cannot be created; 24 it cannot
// be written or put in place (a full disk); 5 out of memory.
extern "C" ZELBASE_API uint16_t zelSaveBitmap(const char* fileName, const BitmapRecord* bitmap, int32_t format,
                                              int32_t quality) {
    if (fileName == nullptr || bitmap == nullptr) return ZELBASE_ERR_PARAMETER;
    if (format != ZELBASE_FORMAT_PNG && format != ZELBASE_FORMAT_JPEG && format != ZELBASE_FORMAT_BMP)
        return ZELBASE_ERR_PARAMETER;
    if (format == ZELBASE_FORMAT_JPEG && (quality < 1 || quality > 100)) return ZELBASE_ERR_PARAMETER;
    WorkBitmap w;
    WorkFromRecord(&w, bitmap);
    if (!WorkIsReadable(w) || w.Width == 0 || w.Height == 0) return ZELBASE_ERR_PARAMETER;
    if (format == ZELBASE_FORMAT_JPEG && (w.Width > 65500 || w.Height > 65500)) return ZELBASE_ERR_PARAMETER;
    uint8_t* bmp = nullptr;
    size_t bmpSize = 0;
    if (format == ZELBASE_FORMAT_BMP) {
        // The whole file is made first: a bitmap the writer refuses never
        // reaches the file system.
        const uint16_t code = zel::win::BmpFileOfBitmap(bitmap, &bmp, &bmpSize);
        if (code != 0) return code;
    }
    uint16_t code;
    try {
        code = zel::files::SaveFileSafely(fileName, [&](FILE* file) -> uint16_t {
            if (format == ZELBASE_FORMAT_PNG) return SavePng(file, w);
            if (format == ZELBASE_FORMAT_JPEG) return SaveJpeg(file, w, quality);
            return std::fwrite(bmp, 1, bmpSize, file) == bmpSize ? 0 : ZELBASE_ERR_FILE_WRITE;
        });
    } catch (...) {  // out of memory for a name
        code = ZELBASE_ERR_MEMORY;
    }
    zelMemoryFree(bmp);
    return code;
}
