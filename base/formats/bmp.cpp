// SPDX-License-Identifier: MIT
// BMP files: the reader reads every variant real files use, the writer
// writes the plain Windows form. This codec is the base library's own; the
// extension library's packed-DIB operations keep their own exact rules and do
// not use it.
//
// Reading:
// - Headers: OS/2 1.x (12 bytes: 16-bit sizes, 3-byte table entries), OS/2
//   2.x (64 bytes and its shorter variants of 16 to 60 bytes, absent fields
//   zero), Windows 40-byte and the V2 to V5 forms (52, 56, 108, 124 bytes).
// - Rows: 1, 2, 4, 8, 16, 24 and 32 bits, bottom-up or (negative height)
//   top-down; RLE8 and RLE4 with their end-of-line, end-of-bitmap and delta
//   escapes; bit fields of 16 and 32 bits with any masks, after a 40-byte
//   header (BI_BITFIELDS: three, BI_ALPHABITFIELDS: four) or inside a later
//   one, whose alpha mask is read from the V3 form on.
// - Types: 1 bit PX_BINARY with the file's two table colours as its colour
//   map (the bits as stored, so the polarity is kept); 2, 4, 8 bits and RLE
//   PX_INDEXED with the table (ColorCount its length; indices past a short
//   table show the grey ramp, entry i as (i, i, i), as Pillow shows them);
//   16 and 24 bits PX_BGR; 32 bits PX_BGR or PX_BGRA.
// - Alpha: a BI_RGB 32-bit file whose fourth byte is zero in every pixel is
//   opaque (PX_BGR), otherwise the fourth byte is its alpha (PX_BGRA); bit
//   fields with an alpha mask give that alpha (PX_BGRA), without one opaque.
// - Damage: a run or absolute run that overruns its row is clipped at the
//   row's end, rows and deltas past the image are dropped, an RLE stream that
//   ends early leaves the rest at index 0, and the file still loads. A zero
//   or negative width, a zero height, a bit count or compression the header
//   cannot have, a table or header cut off, and uncompressed rows the file
//   does not hold (the last row's padding may be missing) are damage: 22.
//   Rows the file does not hold are refused rather than invented, so a few
//   bytes claiming a huge image allocate nothing. JPEG and PNG data inside a
//   BMP (BI_JPEG, BI_PNG) and the OS/2 Huffman and RLE24 compressions, and
//   CMYK rows: 26.
//
// Writing (a 40-byte header, bottom-up BI_RGB rows): PX_BINARY as 1-bit rows
// with its two colour-map entries; PX_INDEXED as 8-bit rows with
// max(ColorCount, highest index + 1) table entries; PX_GREY as 8-bit rows
// with a table of its levels' intensities; three-component colour types as
// 24-bit and four-component ones as 32-bit BGRA rows; 16-bit samples scaled
// to 8 bits.
#include <cstring>

#include "common/checked_size.h"
#include "common/dib_bytes.h"
#include "formats/codec.h"

namespace zelbase {
namespace {

constexpr size_t kFileHeader = zel::dib::kBmpFileHeader;
using zel::dib::LoadLe16;
using zel::dib::LoadLe32;
using zel::dib::StoreLe16;
using zel::dib::StoreLe32;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6 };

// One channel of a bit-field mask: (word & mask) >> shift, scaled from
// 0 .. max to 0 .. 255 (integer division).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t max = 0;
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        while (((m >> shift) & 1u) == 0) ++shift;
        max = m >> shift;
    }
    uint8_t Decode(uint32_t word) const {
        return max == 0 ? 0 : static_cast<uint8_t>(((word & mask) >> shift) * 255 / max);
    }
};

struct Header {
    uint32_t size = 0;
    int64_t width = 0, height = 0;  // height as stored: negative for top-down rows
    uint32_t bits = 0, compression = kRgb, colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool haveMasks = false;
    size_t entrySize = 4;  // bytes of a table entry
    size_t tableAt = 0;    // file offset of the colour table
};

// The headers at the start of the file; 0, 22 or 26.
uint16_t ReadHeader(const uint8_t* f, size_t size, Header* h) {
    if (size < kFileHeader + 4) return ZELBASE_ERR_FILE_DATA;
    h->size = LoadLe32(f + kFileHeader);
    const uint8_t* d = f + kFileHeader;
    if (h->size < 12 || (h->size > 12 && h->size < 16) || h->size > 124) return ZELBASE_ERR_FILE_DATA;
    if (kFileHeader + h->size > size) return ZELBASE_ERR_FILE_DATA;
    if (h->size == 12) {
        h->width = LoadLe16(d + 4);
        h->height = LoadLe16(d + 6);
        h->bits = LoadLe16(d + 10);
        h->entrySize = 3;
    } else {
        // Fields past a short OS/2 2.x header are zero.
        uint8_t full[124] = {0};
        std::memcpy(full, d, h->size);
        h->width = static_cast<int32_t>(LoadLe32(full + 4));
        h->height = static_cast<int32_t>(LoadLe32(full + 8));
        h->bits = LoadLe16(full + 14);
        h->compression = LoadLe32(full + 16);
        h->colorsUsed = LoadLe32(full + 32);
        const bool windows = h->size == 40 || h->size == 52 || h->size == 56 || h->size == 108 || h->size == 124;
        // OS/2 2.x numbers its compressions otherwise: 3 is Huffman 1D, 4 RLE24.
        if (!windows && (h->compression == 3 || h->compression == 4)) return ZELBASE_ERR_VARIANT;
        if (h->compression == kBitfields || h->compression == kAlphaBitfields) {
            h->haveMasks = true;
            if (h->size >= 52) {
                for (int i = 0; i < 3; ++i) h->masks[i] = LoadLe32(full + 40 + 4 * i);
                if (h->size >= 56) h->masks[3] = LoadLe32(full + 52);
            } else {
                const size_t count = h->compression == kAlphaBitfields ? 4 : 3;
                if (kFileHeader + h->size + 4 * count > size) return ZELBASE_ERR_FILE_DATA;
                for (size_t i = 0; i < count; ++i) h->masks[i] = LoadLe32(d + h->size + 4 * i);
                h->tableAt = 4 * count;
            }
        }
    }
    h->tableAt += kFileHeader + h->size;
    if (h->compression == kJpeg || h->compression == kPng || h->compression >= 11) return ZELBASE_ERR_VARIANT;
    if (h->width <= 0 || h->height == 0 || h->height == INT32_MIN) return ZELBASE_ERR_FILE_DATA;
    const uint32_t b = h->bits;
    bool valid;
    switch (h->compression) {
        case kRgb: valid = b == 1 || b == 2 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; break;
        case kRle8: valid = b == 8; break;
        case kRle4: valid = b == 4; break;
        case kBitfields:
        case kAlphaBitfields: valid = b == 16 || b == 32; break;
        default: valid = false; break;
    }
    return valid ? 0 : ZELBASE_ERR_FILE_DATA;
}

struct Rows {
    const uint8_t* at;  // the first stored row
    size_t length;      // bytes per stored row
};

// Display row y of an uncompressed image.
const uint8_t* RowOf(const Header& h, const Rows& rows, int32_t height, int32_t y) {
    const int32_t stored = h.height < 0 ? y : height - 1 - y;
    return rows.at + static_cast<size_t>(stored) * rows.length;
}

// RLE8 or RLE4 data into the indices of a zeroed PX_INDEXED bitmap.
void DecodeRle(const Header& h, const uint8_t* p, const uint8_t* end, WorkBitmap* b) {
    const bool four = h.compression == kRle4;
    const int64_t width = b->Width, height = b->Height;
    int64_t x = 0, row = 0;  // row counted in the file's order: from the bottom unless top-down
    auto put = [&](uint8_t index) {
        if (x < width && row < height) {
            const int32_t y = static_cast<int32_t>(h.height < 0 ? row : height - 1 - row);
            b->Data[static_cast<size_t>(StoredRow(*b, y)) * b->BytesPerLine + static_cast<size_t>(x)] = index;
        }
        ++x;
    };
    while (end - p >= 2 && row < height) {
        const uint8_t count = p[0], value = p[1];
        p += 2;
        if (count != 0) {  // a run of one index (RLE4: two, alternating)
            for (int i = 0; i < count && x < width; ++i)
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta: right and up (onwards in the file's row order)
            if (end - p < 2) break;
            x += p[0];
            row += p[1];
            p += 2;
        } else {  // an absolute run of `value` indices, padded to a 16-bit boundary
            const size_t bytes = four ? (value + 1u) / 2 : value;
            const size_t padded = bytes + (bytes & 1);
            const size_t have = static_cast<size_t>(end - p) < bytes ? static_cast<size_t>(end - p) : bytes;
            for (size_t i = 0; i < (four ? 2 * have : have) && static_cast<int>(i) < value; ++i)
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 15) : p[i]);
            if (static_cast<size_t>(end - p) < padded) break;
            p += padded;
        }
    }
}

uint16_t DecodeBmp(const uint8_t* f, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    Header h;
    uint16_t code = ReadHeader(f, size, &h);
    if (code != 0) return code;
    const int32_t width = static_cast<int32_t>(h.width);
    const int32_t height = static_cast<int32_t>(h.height < 0 ? -h.height : h.height);
    const uint32_t offBits = LoadLe32(f + 10);

    // The colour table: biClrUsed entries (2^bits when 0), at most 2^bits,
    // and no more than fit before the pixels when the file says where they start.
    uint64_t entries = 0;
    if (h.bits <= 8) {
        entries = h.colorsUsed != 0 && h.colorsUsed < (1u << h.bits) ? h.colorsUsed : 1u << h.bits;
        if (offBits > h.tableAt && (offBits - h.tableAt) / h.entrySize < entries)
            entries = (offBits - h.tableAt) / h.entrySize;
        if (h.tableAt + entries * h.entrySize > size) return ZELBASE_ERR_FILE_DATA;
    }
    const uint64_t tableEnd = h.tableAt + (h.bits <= 8 ? entries : h.colorsUsed) * uint64_t{h.entrySize};
    // The pixels start at bfOffBits; a file that leaves it 0 (or points into
    // its headers) has them right after the table.
    const uint64_t pixelsAt = offBits >= h.tableAt ? offBits : tableEnd;
    if (pixelsAt > size) return ZELBASE_ERR_FILE_DATA;

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    uint64_t rowLength = 0;
    if (!rle) {
        // Every row must be there (the last one's padding may be missing).
        uint64_t rowBits, last, image;
        if (!zel::CheckedMul(h.bits, static_cast<uint64_t>(width), &rowBits)) return ZELBASE_ERR_FILE_DATA;
        rowLength = (rowBits + 31) / 32 * 4;
        if (!zel::CheckedMul(rowLength, static_cast<uint64_t>(height - 1), &image) ||
            !zel::CheckedAdd(image, (rowBits + 7) / 8, &last) || last > size - pixelsAt)
            return ZELBASE_ERR_FILE_DATA;
    }
    const Rows rows{f + pixelsAt, static_cast<size_t>(rowLength)};

    // The type, and for 16 and 32 bits the channels.
    Channel red, green, blue, alpha;
    uint16_t type;
    if (h.bits == 1) {
        type = PX_BINARY;
    } else if (h.bits <= 8) {
        type = PX_INDEXED;
    } else if (h.bits == 24) {
        type = PX_BGR;
    } else {
        const bool fields = h.haveMasks;
        if (h.bits == 16 && !fields) {
            red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
        } else if (fields) {
            red = Channel(h.masks[0]), green = Channel(h.masks[1]), blue = Channel(h.masks[2]), alpha = Channel(h.masks[3]);
        }
        bool hasAlpha = fields && h.masks[3] != 0;
        if (h.bits == 32 && !fields) {
            // The fourth byte is alpha unless it is zero in every pixel.
            for (int32_t y = 0; y < height && !hasAlpha; ++y) {
                const uint8_t* p = RowOf(h, rows, height, y);
                for (int32_t x = 0; x < width; ++x)
                    if (p[4 * static_cast<size_t>(x) + 3] != 0) {
                        hasAlpha = true;
                        break;
                    }
            }
        }
        type = hasAlpha ? PX_BGRA : PX_BGR;
    }
    WorkBitmap b;
    code = AllocateDecoded(target, type, type == PX_BINARY ? 1 : 8, static_cast<uint32_t>(width),
                           static_cast<uint32_t>(height), &b);
    if (code != 0) return code;

    if (h.bits <= 8) {
        // Entries past a short table are the grey ramp, as Pillow shows them.
        FillColorMap(b.ColorMap, PX_GREY);
        const uint8_t* table = f + h.tableAt;
        for (uint64_t i = 0; i < entries && i < 256; ++i) {
            b.ColorMap[i] = table[i * h.entrySize + 2];
            b.ColorMap[256 + i] = table[i * h.entrySize + 1];
            b.ColorMap[512 + i] = table[i * h.entrySize];
        }
        b.ColorCount = type == PX_BINARY ? 2 : static_cast<int16_t>(entries > 0 ? entries : 1);
    }
    if (rle) {
        for (int32_t y = 0; y < b.Height; ++y) std::memset(b.Data + static_cast<size_t>(y) * b.BytesPerLine, 0, static_cast<size_t>(b.Width));
        DecodeRle(h, rows.at, f + size, &b);
    } else {
        const size_t rowBytes = PixelRowBytes(type, b.BytesPerPixel, width);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* src = RowOf(h, rows, height, y);
            uint8_t* dst = b.Data + static_cast<size_t>(StoredRow(b, y)) * b.BytesPerLine;
            switch (h.bits) {
                case 1:
                case 8:
                case 24: std::memcpy(dst, src, rowBytes); break;
                case 2:
                case 4: {
                    const int per = 8 / static_cast<int>(h.bits);
                    const unsigned mask = (1u << h.bits) - 1;
                    for (int32_t x = 0; x < width; ++x)
                        dst[x] = static_cast<uint8_t>((src[x / per] >> (8 - h.bits * (x % per + 1))) & mask);
                    break;
                }
                default: {  // 16 and 32 bits
                    const bool wide = h.bits == 32;
                    const int step = type == PX_BGRA ? 4 : 3;
                    for (int32_t x = 0; x < width; ++x, dst += step) {
                        const uint8_t* p = src + static_cast<size_t>(x) * (wide ? 4 : 2);
                        if (wide && !h.haveMasks) {
                            dst[0] = p[0], dst[1] = p[1], dst[2] = p[2];
                            if (step == 4) dst[3] = p[3];
                            continue;
                        }
                        const uint32_t word = wide ? LoadLe32(p) : LoadLe16(p);
                        dst[0] = blue.Decode(word);
                        dst[1] = green.Decode(word);
                        dst[2] = red.Decode(word);
                        if (step == 4) dst[3] = alpha.Decode(word);
                    }
                    break;
                }
            }
        }
    }
    *out = b;
    info->Width = width;
    info->Height = height;
    info->Components = h.bits <= 8 ? 1 : type == PX_BGRA ? 4 : 3;
    info->BitsPerComponent = h.bits <= 8 ? static_cast<int32_t>(h.bits) : h.bits == 16 ? 5 : 8;
    return 0;
}

// The palette a bitmap of at most 256 colours is written with, as
// (red, green, blue) entries; 0 for the colour types.
int TableOf(const WorkBitmap& b, uint8_t (*table)[3]) {
    int count = 0;
    if (b.PixelType == PX_BINARY) {
        count = 2;
    } else if (b.PixelType == PX_GREY) {
        count = b.BitsPerComponent == 8 && b.ColorCount >= 2 && b.ColorCount <= 256 ? b.ColorCount : 256;
    } else if (b.PixelType == PX_INDEXED) {
        count = b.ColorCount >= 1 && b.ColorCount <= 256 ? b.ColorCount : 256;
        for (int32_t y = 0; y < b.Height; ++y) {
            const uint8_t* row = b.Data + static_cast<size_t>(y) * b.BytesPerLine;
            for (int32_t x = 0; x < b.Width; ++x)
                if (row[x] >= count) count = row[x] + 1;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (b.PixelType == PX_GREY) {
            table[i][0] = table[i][1] = table[i][2] = static_cast<uint8_t>(count == 256 ? i : i * 255 / (count - 1));
        } else if (b.ColorMap != nullptr) {
            for (int c = 0; c < 3; ++c) table[i][c] = b.ColorMap[256 * c + i];
        } else {
            const uint8_t v = static_cast<uint8_t>(b.PixelType == PX_BINARY ? 255 * i : i);
            table[i][0] = table[i][1] = table[i][2] = v;
        }
    }
    return count;
}

uint16_t EncodeBmp(const WorkBitmap& b, int, ByteSink* sink) {
    uint8_t table[256][3];
    const int entries = TableOf(b, table);
    Channels c{0, 0, 0, -1};
    const bool colour = ChannelsOf(b.PixelType, &c);
    const uint32_t bits = b.PixelType == PX_BINARY ? 1 : !colour ? 8 : c.a >= 0 ? 32 : 24;
    const uint64_t rowLength = (uint64_t{bits} * static_cast<uint64_t>(b.Width) + 31) / 32 * 4;
    const uint64_t headerBytes = kFileHeader + 40 + 4 * uint64_t(entries);
    uint64_t image, total;
    if (!zel::CheckedMul(rowLength, static_cast<uint64_t>(b.Height), &image) ||
        !zel::CheckedAdd(image, headerBytes, &total) || total > UINT32_MAX)
        return ZELBASE_ERR_PARAMETER;  // beyond what a BMP file can say
    uint8_t head[kFileHeader + 40 + 4 * 256] = {0};
    head[0] = 'B', head[1] = 'M';
    StoreLe32(head + 2, static_cast<uint32_t>(total));
    StoreLe32(head + 10, static_cast<uint32_t>(headerBytes));
    uint8_t* d = head + kFileHeader;
    StoreLe32(d, 40);
    StoreLe32(d + 4, static_cast<uint32_t>(b.Width));
    StoreLe32(d + 8, static_cast<uint32_t>(b.Height));
    StoreLe16(d + 12, 1);
    StoreLe16(d + 14, bits);
    StoreLe32(d + 20, static_cast<uint32_t>(image));
    StoreLe32(d + 32, static_cast<uint32_t>(entries));
    for (int i = 0; i < entries; ++i) {
        d[40 + 4 * i] = table[i][2];
        d[40 + 4 * i + 1] = table[i][1];
        d[40 + 4 * i + 2] = table[i][0];
    }
    if (!sink->Write(head, static_cast<size_t>(headerBytes))) return ZELBASE_ERR_MEMORY;
    auto* row = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(rowLength)));
    auto* rgba = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(b.Width) * 4));
    bool ok = row != nullptr && rgba != nullptr;
    // BMP rows run from the bottom of the image up.
    for (int32_t y = b.Height - 1; ok && y >= 0; --y) {
        const int32_t stored = StoredRow(b, y);
        const uint8_t* src = b.Data + static_cast<size_t>(stored) * b.BytesPerLine;
        std::memset(row, 0, static_cast<size_t>(rowLength));
        if (b.PixelType == PX_BINARY) {
            std::memcpy(row, src, PixelRowBytes(PX_BINARY, 0, b.Width));
            if (b.Width % 8 != 0) row[b.Width / 8] &= static_cast<uint8_t>(0xFF00u >> (b.Width % 8));
        } else if (b.PixelType == PX_INDEXED || (b.PixelType == PX_GREY && b.BitsPerComponent == 8)) {
            std::memcpy(row, src, static_cast<size_t>(b.Width));
        } else {
            ReadRowRgba(b, stored, rgba);  // 16-bit samples scaled to 8 bits
            for (int32_t x = 0; x < b.Width; ++x) {
                const uint8_t* p = rgba + 4 * static_cast<size_t>(x);
                if (!colour) {
                    row[x] = p[0];  // 16-bit grey as 256 levels
                    continue;
                }
                uint8_t* q = row + static_cast<size_t>(x) * (bits / 8);
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
                if (bits == 32) q[3] = p[3];
            }
        }
        ok = sink->Write(row, static_cast<size_t>(rowLength));
    }
    zelMemoryFree(row);
    zelMemoryFree(rgba);
    return ok ? 0 : ZELBASE_ERR_MEMORY;
}

bool SniffBmp(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

}  // namespace

const Codec kBmpCodec = {ZELBASE_FORMAT_BMP, SniffBmp, DecodeBmp, EncodeBmp};

}  // namespace zelbase
