// SPDX-License-Identifier: MIT
// TIFF reading and writing through libtiff, on memory (TIFFClientOpenExt),
// with libtiff's messages kept inside (no printing) and its single
// allocations held to the decoders' memory bound.
//
// Reading: the first page (directory), counted pages in LoadInfo::Frames.
// Strip-organised, contiguous pages keep their kind: 1-bit grey as PX_BINARY
// with a colour map in the file's polarity (white-is-zero files as entry 0
// white, entry 1 black), a 1-bit palette as PX_BINARY with its two colours,
// 8-bit grey as PX_GREY (white-is-zero inverted), 8-bit palette as PX_INDEXED
// with the palette (16-bit entries to 8 bits), 8-bit RGB as PX_RGB and RGB
// with one extra sample as PX_RGBA (premultiplied alpha made straight).
// Every other page (tiles, planes, other depths, colour spaces,
// compressions libtiff reads) goes through libtiff's RGBA reader: PX_RGBA
// when the page has extra samples (alpha), else PX_RGB, 8 bits per component.
//
// Writing, LZW-compressed strips: PX_BINARY as 1-bit grey (black-is-zero for
// the black/white map, white-is-zero for white/black, else a two-entry
// palette), PX_GREY of 8 bits as 8-bit grey (levels as their intensities),
// PX_INDEXED as an 8-bit palette (TransparentColorIndex has no place in TIFF
// and is dropped), colour types as 8-bit RGB or, with alpha, RGBA with
// unassociated alpha; 16-bit samples are scaled to 8 bits, 16-bit grey
// written as 8-bit grey.
#include <cstring>

#include "formats/codec.h"

#if ZELBASE_WITH_EXTRA_FORMATS
#include <tiffio.h>

#include "common/decoder_limits.h"
#endif

namespace zelbase {
namespace {

bool SniffTiff(const uint8_t* bytes, size_t size) {
    return size >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0) ||
                         (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43)));
}

#if ZELBASE_WITH_EXTRA_FORMATS

// The bytes libtiff reads, or the sink it writes, with a position.
struct Handle {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    ByteSink* sink = nullptr;
    uint64_t position = 0;
};

tmsize_t ReadProc(thandle_t h, void* into, tmsize_t count) {
    auto* m = static_cast<Handle*>(h);
    if (count < 0 || m->position >= m->size) return 0;
    const uint64_t n = static_cast<uint64_t>(count) < m->size - m->position ? static_cast<uint64_t>(count)
                                                                             : m->size - m->position;
    std::memcpy(into, m->bytes + m->position, static_cast<size_t>(n));
    m->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t h, void* bytes, tmsize_t count) {
    auto* m = static_cast<Handle*>(h);
    if (m->sink == nullptr || count < 0 || m->position > SIZE_MAX ||
        !m->sink->WriteAt(static_cast<size_t>(m->position), bytes, static_cast<size_t>(count)))
        return -1;
    m->position += static_cast<uint64_t>(count);
    return count;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Handle*>(h);
    const uint64_t end = m->sink != nullptr ? m->sink->size() : m->size;
    const uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? end : 0;
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    m->position = base + offset;
    return m->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) {
    auto* m = static_cast<Handle*>(h);
    return m->sink != nullptr ? m->sink->size() : m->size;
}
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's errors are counted, its warnings ignored: nothing is printed.
int OnError(TIFF*, void* data, const char*, const char*, va_list) {
    ++*static_cast<int*>(data);
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* Open(Handle* handle, const char* mode, int* errors) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
    const uint64_t bound = zel::platform::DecoderMemoryBound();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(bound < kMaxImageBytes ? bound : kMaxImageBytes));
    TIFF* tif = TIFFClientOpenExt("memory", mode, handle, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                  UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

struct TiffFile {
    TIFF* tif = nullptr;
    ~TiffFile() {
        if (tif != nullptr) TIFFClose(tif);
    }
};

// The page's rows one by one into a one-sample bitmap; white-is-zero grey inverted.
bool ReadScanlines(TIFF* tif, WorkBitmap* b, bool invert) {
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    const size_t rowBytes = PixelRowBytes(b->PixelType, b->BytesPerPixel, b->Width);
    if (lineBytes <= 0 || static_cast<uint64_t>(lineBytes) != rowBytes) return false;
    for (int32_t y = 0; y < b->Height; ++y) {
        uint8_t* row = b->Data + static_cast<size_t>(StoredRow(*b, y)) * b->BytesPerLine;
        if (TIFFReadScanline(tif, row, static_cast<uint32_t>(y), 0) < 0) return false;
        if (invert)
            for (size_t x = 0; x < rowBytes; ++x) row[x] = static_cast<uint8_t>(~row[x]);
    }
    return true;
}

// Premultiplied (associated) alpha to the straight alpha of PX_RGBA.
void Unpremultiply(WorkBitmap* b) {
    for (int32_t y = 0; y < b->Height; ++y) {
        uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        for (int32_t x = 0; x < b->Width; ++x, p += 4) {
            const unsigned a = p[3];
            for (int k = 0; k < 3; ++k) {
                const unsigned v = a == 0 ? 0 : (p[k] * 255u + a / 2) / a;
                p[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
            }
        }
    }
}

uint16_t DecodeTiff(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    Handle handle;
    handle.bytes = bytes;
    handle.size = size;
    int errors = 0;
    TiffFile file;
    file.tif = Open(&handle, "rm", &errors);
    if (file.tif == nullptr) return ZELBASE_ERR_FILE_DATA;
    TIFF* tif = file.tif;
    const tdir_t pages = TIFFNumberOfDirectories(tif);
    if (!TIFFSetDirectory(tif, 0)) return ZELBASE_ERR_FILE_DATA;
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
        width == 0 || height == 0)
        return ZELBASE_ERR_FILE_DATA;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool strips = !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool palette = photometric == PHOTOMETRIC_PALETTE;
    const bool whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    const bool associated = extraCount > 0 && extra != nullptr && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    uint16_t type = 0;
    if (strips && samples == 1 && (grey || palette) && bits == 1) type = PX_BINARY;
    else if (strips && samples == 1 && grey && bits == 8) type = PX_GREY;
    else if (strips && samples == 1 && palette && bits == 8) type = PX_INDEXED;
    else if (strips && photometric == PHOTOMETRIC_RGB && bits == 8 && samples == 3 && extraCount == 0) type = PX_RGB;
    else if (strips && photometric == PHOTOMETRIC_RGB && bits == 8 && samples == 4 && extraCount == 1) type = PX_RGBA;

    WorkBitmap b;
    std::memset(&b, 0, sizeof b);
    bool ok;
    if (type != 0) {
        uint16_t code = AllocateDecoded(target, type, type == PX_BINARY ? 1 : 8, width, height, &b);
        if (code != 0) return code;
        if (type == PX_BINARY && grey) {
            // The file's bits as they are; the map says what they show.
            std::memset(b.ColorMap, 0, ZEL_COLORMAP_BYTES);
            const int white = whiteIsZero ? 0 : 1;
            b.ColorMap[white] = b.ColorMap[256 + white] = b.ColorMap[512 + white] = 255;
        } else if (palette) {
            uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
            if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) {
                zofFree(&b);
                return ZELBASE_ERR_FILE_DATA;
            }
            // Most writers store 16-bit entries; a few store 8-bit values.
            const int entries = 1 << bits;
            bool eightBit = true;
            for (int i = 0; i < entries; ++i)
                if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightBit = false;
            std::memset(b.ColorMap, 0, ZEL_COLORMAP_BYTES);
            for (int i = 0; i < entries; ++i) {
                b.ColorMap[i] = static_cast<uint8_t>(eightBit ? red[i] : red[i] >> 8);
                b.ColorMap[256 + i] = static_cast<uint8_t>(eightBit ? green[i] : green[i] >> 8);
                b.ColorMap[512 + i] = static_cast<uint8_t>(eightBit ? blue[i] : blue[i] >> 8);
            }
            if (type == PX_INDEXED) b.ColorCount = 256;
        }
        ok = ReadScanlines(tif, &b, type == PX_GREY && whiteIsZero);
        if (ok && associated) Unpremultiply(&b);
    } else {
        // Whatever libtiff's RGBA reader takes: other samples (floating
        // point, 32-bit integers, unknown colour spaces) are a variant this
        // library does not read, not damage.
        char why[1024];
        if (!TIFFRGBAImageOK(tif, why)) return ZELBASE_ERR_VARIANT;
        type = extraCount > 0 ? PX_RGBA : PX_RGB;  // libtiff's RGBA reader premultiplies any alpha
        if (!WithinMemoryBound(uint64_t{width} * height * 4)) return ZELBASE_ERR_MEMORY;
        uint16_t code = AllocateDecoded(target, type, 8, width, height, &b);
        if (code != 0) return code;
        auto* raster = static_cast<uint32_t*>(zelMemoryAlloc(size_t{width} * height * 4));
        if (raster == nullptr) {
            zofFree(&b);
            return ZELBASE_ERR_MEMORY;
        }
        ok = TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0) != 0;
        for (int32_t y = 0; ok && y < b.Height; ++y) {
            uint8_t* row = b.Data + static_cast<size_t>(StoredRow(b, y)) * b.BytesPerLine;
            const uint32_t* from = raster + static_cast<size_t>(y) * width;
            for (int32_t x = 0; x < b.Width; ++x, row += b.BytesPerPixel) {
                row[0] = static_cast<uint8_t>(TIFFGetR(from[x]));
                row[1] = static_cast<uint8_t>(TIFFGetG(from[x]));
                row[2] = static_cast<uint8_t>(TIFFGetB(from[x]));
                if (type == PX_RGBA) row[3] = static_cast<uint8_t>(TIFFGetA(from[x]));
            }
        }
        zelMemoryFree(raster);
        if (ok && type == PX_RGBA) Unpremultiply(&b);
    }
    if (!ok || errors != 0) {
        zofFree(&b);
        return ZELBASE_ERR_FILE_DATA;
    }
    *out = b;
    info->Width = static_cast<int32_t>(width);
    info->Height = static_cast<int32_t>(height);
    info->Components = samples;
    info->BitsPerComponent = bits;
    info->Frames = pages > 0 ? static_cast<int32_t>(pages) : 1;
    return 0;
}

bool IsMap(const uint8_t* map, int entry0, int entry1) {
    return map == nullptr ? entry0 == 0 && entry1 == 255
                          : map[0] == entry0 && map[256] == entry0 && map[512] == entry0 && map[1] == entry1 &&
                                map[257] == entry1 && map[513] == entry1;
}

uint16_t EncodeTiff(const WorkBitmap& b, int, ByteSink* sink) {
    Handle handle;
    handle.sink = sink;
    int errors = 0;
    TiffFile file;
    file.tif = Open(&handle, "w", &errors);
    if (file.tif == nullptr) return sink->failed() ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_WRITE;
    TIFF* tif = file.tif;
    Channels c{0, 0, 0, -1};
    const bool colour = ChannelsOf(b.PixelType, &c);
    const bool alpha = colour && c.a >= 0;
    uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_MINISBLACK;
    if (b.PixelType == PX_BINARY) {
        bits = 1;
        photometric = IsMap(b.ColorMap, 0, 255)   ? PHOTOMETRIC_MINISBLACK
                      : IsMap(b.ColorMap, 255, 0) ? PHOTOMETRIC_MINISWHITE
                                                  : PHOTOMETRIC_PALETTE;
    } else if (b.PixelType == PX_INDEXED) {
        photometric = PHOTOMETRIC_PALETTE;
    } else if (colour) {
        samples = alpha ? 4 : 3;
        photometric = PHOTOMETRIC_RGB;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(b.Width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(b.Height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (alpha) {
        const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        const int entries = 1 << bits;
        uint16_t map[3][256];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < entries; ++i)
                map[k][i] = static_cast<uint16_t>(
                    257 * (b.ColorMap != nullptr ? b.ColorMap[256 * k + i] : (bits == 1 ? 255 * i : i)));
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0], map[1], map[2]);
    }
    const size_t lineBytes = b.PixelType == PX_BINARY ? (static_cast<size_t>(b.Width) + 7) / 8
                                                      : static_cast<size_t>(b.Width) * samples;
    auto* line = static_cast<uint8_t*>(zelMemoryAlloc(lineBytes));
    auto* rgba = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(b.Width) * 4));
    bool ok = line != nullptr && rgba != nullptr;
    for (int32_t y = 0; ok && y < b.Height; ++y) {
        const int32_t stored = StoredRow(b, y);
        const uint8_t* row = b.Data + static_cast<size_t>(stored) * b.BytesPerLine;
        if (b.PixelType == PX_BINARY || b.PixelType == PX_INDEXED) {
            std::memcpy(line, row, lineBytes);
        } else {
            ReadRowRgba(b, stored, rgba);  // grey levels as intensities, 16 bits scaled to 8
            for (int32_t x = 0; x < b.Width; ++x)
                for (int k = 0; k < samples; ++k)
                    line[static_cast<size_t>(x) * samples + k] = rgba[4 * static_cast<size_t>(x) + k];
        }
        ok = TIFFWriteScanline(tif, line, static_cast<uint32_t>(y), 0) >= 0;
    }
    zelMemoryFree(line);
    zelMemoryFree(rgba);
    const bool memory = line == nullptr || rgba == nullptr;
    if (ok) ok = TIFFWriteDirectory(tif) != 0;
    TIFFClose(tif);
    file.tif = nullptr;
    if (ok && errors == 0 && !sink->failed()) return 0;
    return memory || sink->failed() ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_WRITE;
}

}  // namespace

const Codec kTiffCodec = {ZELBASE_FORMAT_TIFF, SniffTiff, DecodeTiff, EncodeTiff};

#else

}  // namespace

const Codec kTiffCodec = {ZELBASE_FORMAT_TIFF, SniffTiff, DecodeUnavailable, EncodeUnavailable};

#endif

}  // namespace zelbase
