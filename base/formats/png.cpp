// SPDX-License-Identifier: MIT
// PNG reading and writing through libpng. libpng's own memory comes from
// zelMemoryAlloc (so the failure seam reaches it); its errors end the call
// through longjmp and print nothing.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "formats/codec.h"

namespace zelbase {
namespace {

struct PngContext {
    bool outOfMemory = false;
    WorkBitmap bitmap{};        // the bitmap being filled (released on failure)
    png_bytep* rows = nullptr;  // row pointers for libpng
    uint8_t* scratch = nullptr; // one packed file row when writing
    const uint8_t* input = nullptr;  // the bytes being read, and how many are left
    size_t left = 0;
    ByteSink* sink = nullptr;        // where the encoder writes
};

void PngRead(png_structp png, png_bytep into, png_size_t count) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (count > ctx->left) png_error(png, "truncated");
    std::memcpy(into, ctx->input, count);
    ctx->input += count;
    ctx->left -= count;
}

void PngWrite(png_structp png, png_bytep bytes, png_size_t count) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (!ctx->sink->Write(bytes, count)) {
        ctx->outOfMemory = true;
        png_error(png, "memory");
    }
}
void PngFlush(png_structp) {}

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

png_voidp PngMalloc(png_structp png, png_alloc_size_t size) {
    void* block = zelMemoryAlloc(size);
    if (block == nullptr) static_cast<PngContext*>(png_get_mem_ptr(png))->outOfMemory = true;
    return block;
}
void PngFree(png_structp, png_voidp block) { zelMemoryFree(block); }

bool LittleEndianHost() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace

uint16_t DecodePng(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    PngContext ctx;
    ctx.input = bytes;
    ctx.left = size;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning, &ctx, PngMalloc, PngFree);
    if (png == nullptr) return ZELBASE_ERR_MEMORY;
    png_infop pinfo = png_create_info_struct(png);
    if (pinfo == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return ZELBASE_ERR_MEMORY;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        zelMemoryFree(ctx.rows);
        zofFree(&ctx.bitmap);
        return ctx.outOfMemory ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_DATA;
    }
    png_set_read_fn(png, &ctx, PngRead);
    png_read_info(png, pinfo);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, pinfo, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    const bool want8 = target.pixelType != 0;
    uint16_t type = 0, bits = 8;
    int components = 1;
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            components = 1;
            if (depth == 1) {
                type = PX_BINARY;  // the file's rows are already 1-bit rows, leftmost pixel in the top bit
                bits = 1;
            } else {
                type = PX_GREY;
                if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            }
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            components = 2;
            type = PX_RGBA;
            png_set_gray_to_rgb(png);
            break;
        case PNG_COLOR_TYPE_PALETTE:
            components = 1;
            type = PX_INDEXED;
            if (depth < 8) png_set_packing(png);
            break;
        case PNG_COLOR_TYPE_RGB:
            components = 3;
            type = PX_RGB;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            components = 4;
            type = PX_RGBA;
            break;
        default: png_error(png, "colour type");
    }
    if (depth == 16) {
        if (want8) png_set_strip_16(png);
        else {
            bits = 16;
            if (LittleEndianHost()) png_set_swap(png);
        }
    }
    // Grey and RGB tRNS colours are ignored: no tRNS-to-alpha expansion.
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);

    if (AllocateDecoded(target, type, bits, width, height, &ctx.bitmap) != 0) {
        ctx.outOfMemory = true;
        png_error(png, "too large or out of memory");
    }
    WorkBitmap& b = ctx.bitmap;
    if (png_get_rowbytes(png, pinfo) != PixelRowBytes(type, b.BytesPerPixel, b.Width)) png_error(png, "row size");
    if (type == PX_INDEXED) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, pinfo, &palette, &count) == 0 || count < 1) png_error(png, "palette");
        if (count > 256) count = 256;
        std::memset(b.ColorMap, 0, ZEL_COLORMAP_BYTES);
        for (int i = 0; i < count; ++i) {
            b.ColorMap[i] = palette[i].red;
            b.ColorMap[256 + i] = palette[i].green;
            b.ColorMap[512 + i] = palette[i].blue;
        }
        b.ColorCount = static_cast<int16_t>(count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, pinfo, &alpha, &alphaCount, nullptr) != 0 && alpha != nullptr) {
            for (int i = 0; i < alphaCount && i < 256; ++i)
                if (alpha[i] == 0) {
                    b.TransparentColorIndex = static_cast<int16_t>(i);
                    break;
                }
        }
    }
    if (b.Height > 0) {
        ctx.rows = static_cast<png_bytep*>(zelMemoryAlloc(sizeof(png_bytep) * static_cast<size_t>(b.Height)));
        if (ctx.rows == nullptr) {
            ctx.outOfMemory = true;
            png_error(png, "memory");
        }
        for (int32_t y = 0; y < b.Height; ++y) ctx.rows[y] = b.Data + static_cast<size_t>(StoredRow(b, y)) * b.BytesPerLine;
        png_read_image(png, ctx.rows);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &pinfo, nullptr);
    zelMemoryFree(ctx.rows);
    *out = ctx.bitmap;
    info->Width = static_cast<int32_t>(width);
    info->Height = static_cast<int32_t>(height);
    info->Components = components;
    info->BitsPerComponent = depth;
    return 0;
}

namespace {

bool StandardBinaryMap(const uint8_t* map) {
    return map == nullptr || (map[0] == 0 && map[256] == 0 && map[512] == 0 && map[1] == 255 && map[257] == 255 &&
                              map[513] == 255);
}

inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// Packs stored row `row` of b into the file's row layout.
void PackRow(const WorkBitmap& b, const uint8_t* row, int colorType, uint8_t* outRow) {
    const bool wide = b.BitsPerComponent == 16;
    switch (b.PixelType) {
        case PX_BINARY:
            std::memcpy(outRow, row, PixelRowBytes(PX_BINARY, 0, b.Width));
            return;
        case PX_INDEXED:
            std::memcpy(outRow, row, static_cast<size_t>(b.Width));
            return;
        case PX_GREY:
            for (int32_t x = 0; x < b.Width; ++x) {
                if (wide) {
                    uint16_t v;
                    std::memcpy(&v, row + 2 * static_cast<size_t>(x), 2);
                    Put16(outRow + 2 * static_cast<size_t>(x), v);
                } else {
                    const int n = b.ColorCount;
                    unsigned v = row[x];
                    if (n >= 2 && n <= 255) v = (v > static_cast<unsigned>(n - 1) ? static_cast<unsigned>(n - 1) : v) * 255u / static_cast<unsigned>(n - 1);
                    outRow[x] = static_cast<uint8_t>(v);
                }
            }
            return;
        default: break;
    }
    Channels c;
    ChannelsOf(b.PixelType, &c);
    const int outComponents = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    const int positions[4] = {c.r, c.g, c.b, c.a};
    for (int32_t x = 0; x < b.Width; ++x) {
        const uint8_t* p = row + static_cast<size_t>(x) * b.BytesPerPixel;
        for (int k = 0; k < outComponents; ++k) {
            if (wide) {
                uint16_t v;
                std::memcpy(&v, p + 2 * positions[k], 2);
                Put16(outRow + (static_cast<size_t>(x) * outComponents + k) * 2, v);
            } else {
                outRow[static_cast<size_t>(x) * outComponents + k] = p[positions[k]];
            }
        }
    }
}

// The file's layout: colour type, bit depth, palette and transparency.
struct PngLayout {
    int colorType = PNG_COLOR_TYPE_RGB, depth = 8;
    png_color palette[256];
    int paletteCount = 0;
    png_byte alpha[256];
    int alphaCount = 0;
};

void LayoutOf(const WorkBitmap& b, PngLayout* l) {
    l->depth = b.BitsPerComponent == 16 ? 16 : 8;
    switch (b.PixelType) {
        case PX_BINARY:
            l->depth = 1;
            if (StandardBinaryMap(b.ColorMap)) {
                l->colorType = PNG_COLOR_TYPE_GRAY;
            } else {
                l->colorType = PNG_COLOR_TYPE_PALETTE;
                l->paletteCount = 2;
            }
            break;
        case PX_GREY: l->colorType = PNG_COLOR_TYPE_GRAY; break;
        case PX_INDEXED: {
            l->colorType = PNG_COLOR_TYPE_PALETTE;
            int highest = 0;
            for (int32_t y = 0; y < b.Height; ++y) {
                const uint8_t* row = b.Data + static_cast<size_t>(y) * b.BytesPerLine;
                for (int32_t x = 0; x < b.Width; ++x)
                    if (row[x] > highest) highest = row[x];
            }
            l->paletteCount = b.ColorCount >= 1 && b.ColorCount <= 256 ? b.ColorCount : 256;
            if (l->paletteCount < highest + 1) l->paletteCount = highest + 1;
            break;
        }
        case PX_RGB:
        case PX_BGR: l->colorType = PNG_COLOR_TYPE_RGB; break;
        default: l->colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    }
    for (int i = 0; i < l->paletteCount; ++i) {
        if (b.ColorMap != nullptr) {
            l->palette[i].red = b.ColorMap[i];
            l->palette[i].green = b.ColorMap[256 + i];
            l->palette[i].blue = b.ColorMap[512 + i];
        } else {
            l->palette[i].red = l->palette[i].green = l->palette[i].blue = static_cast<png_byte>(i);
        }
    }
    if (b.PixelType == PX_INDEXED && b.TransparentColorIndex >= 0 && b.TransparentColorIndex < l->paletteCount) {
        std::memset(l->alpha, 255, sizeof l->alpha);
        l->alpha[b.TransparentColorIndex] = 0;
        l->alphaCount = b.TransparentColorIndex + 1;
    }
}

// How libpng filters and compresses the rows; -1 leaves libpng's own choice
// (every filter, none for palettes and packed greys; zlib level 6; Z_FILTERED
// for filtered rows).
struct PngSetting {
    int filters, level, strategy;
};
constexpr PngSetting kLibpngDefault = {-1, -1, -1};
constexpr int kHuffmanOnly = 2;  // zlib's Z_HUFFMAN_ONLY

void PngCount(png_structp png, png_bytep, png_size_t count) { *static_cast<size_t*>(png_get_io_ptr(png)) += count; }

// Writes display rows [firstRow, firstRow + rows) of b as a complete PNG file
// into sink, or only counts its bytes into *counted when sink is null.
uint16_t WritePng(const WorkBitmap& b, const PngLayout& l, const PngSetting& s, int32_t firstRow, int32_t rows,
                  ByteSink* sink, size_t* counted) {
    PngContext ctx;
    ctx.sink = sink;
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning, &ctx, PngMalloc, PngFree);
    if (png == nullptr) return ZELBASE_ERR_MEMORY;
    png_infop pinfo = png_create_info_struct(png);
    if (pinfo == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return ZELBASE_ERR_MEMORY;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &pinfo);
        zelMemoryFree(ctx.scratch);
        return ctx.outOfMemory ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_WRITE;
    }
    if (sink != nullptr) png_set_write_fn(png, &ctx, PngWrite, PngFlush);
    else png_set_write_fn(png, counted, PngCount, PngFlush);
    png_set_IHDR(png, pinfo, static_cast<png_uint_32>(b.Width), static_cast<png_uint_32>(rows), l.depth, l.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s.filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    if (s.level >= 0) png_set_compression_level(png, s.level);
    if (s.strategy >= 0) png_set_compression_strategy(png, s.strategy);
    if (l.paletteCount > 0) png_set_PLTE(png, pinfo, l.palette, l.paletteCount);
    if (l.alphaCount > 0) png_set_tRNS(png, pinfo, l.alpha, l.alphaCount, nullptr);
    png_write_info(png, pinfo);
    const size_t rowBytes = png_get_rowbytes(png, pinfo);
    ctx.scratch = static_cast<uint8_t*>(zelMemoryAlloc(rowBytes));
    if (ctx.scratch == nullptr) {
        ctx.outOfMemory = true;
        png_error(png, "memory");
    }
    for (int32_t y = firstRow; y < firstRow + rows; ++y) {
        PackRow(b, b.Data + static_cast<size_t>(StoredRow(b, y)) * b.BytesPerLine, l.colorType, ctx.scratch);
        png_write_row(png, ctx.scratch);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &pinfo);
    zelMemoryFree(ctx.scratch);
    return 0;
}

// The setting of a file, picked by trial. No single setting is both faster
// and no bigger on every picture (bench_png_write, one core, 6 MP): the up
// filter at level 3 writes a JPEG-born photo 10 % smaller and 3.6 x faster
// than libpng's defaults but a screenshot 2.4 x bigger; Huffman coding alone
// wins on sensor noise and loses 28 % on the photo. So bands of 16 rows, one
// in every 512 (about 3 % of the picture), are written with the defaults and
// with the two fast settings, and the picture gets the first fast setting
// (Huffman only, then up at level 3: the faster first) whose bands came out
// no bigger than the defaults', else the defaults. Measured on one core
// against libpng's defaults: a 6 MP photo from a JPEG 527 ms, 8.07 MB
// against 1565 ms, 8.92 MB; a noisy 6 MP photo 425 ms, 9.92 MB against
// 1086 ms, 9.93 MB; a 1920 x 1080 screenshot 74 ms against 64 ms (the
// trial's cost), the same 23.6 kB; flat pictures and ramps keep the
// defaults. Bands one in every 256 (6 %) made the same choices on these
// pictures at 13 %, 10 % and 7 % more time. A picture of at most 16 rows is
// one band: it is written with the defaults, untried. The choice depends
// only on the pixels, so the same bitmap always gives the same bytes.
uint16_t PickSetting(const WorkBitmap& b, const PngLayout& l, PngSetting* chosen) {
    constexpr int32_t kBandRows = 16, kBandStep = 512;
    *chosen = kLibpngDefault;
    if (b.Height <= kBandRows) return 0;
    auto sampled = [&](const PngSetting& s, size_t* total) -> uint16_t {
        *total = 0;
        for (int32_t y = 0; y < b.Height; y += kBandStep) {
            const int32_t rows = b.Height - y < kBandRows ? b.Height - y : kBandRows;
            if (const uint16_t code = WritePng(b, l, s, y, rows, nullptr, total)) return code;
        }
        return 0;
    };
    const PngSetting faster[] = {{PNG_ALL_FILTERS, 6, kHuffmanOnly}, {PNG_FILTER_UP, 3, -1}};
    size_t reference = 0, size = 0;
    if (const uint16_t code = sampled(kLibpngDefault, &reference)) return code;
    for (const PngSetting& s : faster) {
        if (const uint16_t code = sampled(s, &size)) return code;
        if (size <= reference) {
            *chosen = s;
            return 0;
        }
    }
    return 0;
}

}  // namespace

uint16_t EncodePng(const WorkBitmap& b, int, ByteSink* sink) {
    PngLayout layout;
    LayoutOf(b, &layout);
    PngSetting setting;
    if (const uint16_t code = PickSetting(b, layout, &setting)) return code;
    return WritePng(b, layout, setting, 0, b.Height, sink, nullptr);
}

namespace {

bool SniffPng(const uint8_t* bytes, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

}  // namespace

const Codec kPngCodec = {ZELBASE_FORMAT_PNG, SniffPng, DecodePng, EncodePng};

}  // namespace zelbase
