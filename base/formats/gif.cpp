// SPDX-License-Identifier: MIT
// GIF reading and writing through giflib.
//
// Reading: the first image of the file, on a canvas of the logical screen's
// size, as PX_INDEXED with the image's colour table (its own, else the
// file's; ColorCount its length) and the transparent index of its graphic
// control block as TransparentColorIndex. Screen pixels the first image does
// not cover hold that transparent index, or without one the screen's
// background index. The later images of an animation are skipped, counted in
// LoadInfo::Frames. A screen of zero size takes the first image's extent.
//
// Writing: one image, GIF89a, the palette of PaletteImageOf (codec.h) padded
// to a power of two, TransparentColorIndex of a PX_INDEXED bitmap as the
// transparent colour.
#include <cstring>

#include "formats/codec.h"

#if ZELBASE_WITH_EXTRA_FORMATS
#include <gif_lib.h>
#endif

namespace zelbase {
namespace {

bool SniffGif(const uint8_t* bytes, size_t size) {
    return size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

#if ZELBASE_WITH_EXTRA_FORMATS

struct Input {
    const uint8_t* bytes;
    size_t left;
};

int ReadInput(GifFileType* gif, GifByteType* into, int count) {
    auto* in = static_cast<Input*>(gif->UserData);
    const size_t n = count < 0 ? 0 : static_cast<size_t>(count) < in->left ? static_cast<size_t>(count) : in->left;
    std::memcpy(into, in->bytes, n);
    in->bytes += n;
    in->left -= n;
    return static_cast<int>(n);
}

// Closes the decoder on every path.
struct GifReader {
    GifFileType* gif = nullptr;
    ~GifReader() {
        int error;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
};

// Skips the compressed data of an image that is not read.
bool SkipImage(GifFileType* gif) {
    int codeSize;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
    return true;
}

// Reads the first image's rows into the canvas (clipped to it), in the
// order of an interlaced image's four passes when it is interlaced.
bool ReadFirstImage(GifFileType* gif, WorkBitmap* b, uint8_t* line) {
    const GifImageDesc& d = gif->Image;
    const bool interlaced = d.Interlace;
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = interlaced ? kStart[pass] : 0; y < d.Height; y += interlaced ? kStep[pass] : 1) {
            if (DGifGetLine(gif, line, d.Width) != GIF_OK) return false;
            const int64_t cy = int64_t{d.Top} + y;
            if (cy < 0 || cy >= b->Height) continue;
            uint8_t* row = b->Data + static_cast<size_t>(StoredRow(*b, static_cast<int32_t>(cy))) * b->BytesPerLine;
            for (int x = 0; x < d.Width; ++x) {
                const int64_t cx = int64_t{d.Left} + x;
                if (cx >= 0 && cx < b->Width) row[cx] = line[x];
            }
        }
    return true;
}

uint16_t DecodeGif(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    Input input{bytes, size};
    int error = 0;
    GifReader reader;
    reader.gif = DGifOpen(&input, ReadInput, &error);
    if (reader.gif == nullptr) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_DATA;
    GifFileType* gif = reader.gif;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    bool haveGcb = false;
    int frames = 0;
    WorkBitmap b;
    std::memset(&b, 0, sizeof b);
    uint8_t* line = nullptr;
    auto fail = [&](uint16_t code) {
        zelMemoryFree(line);
        zofFree(&b);
        return code;
    };
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            // A file cut short after its first image still gives that image.
            if (frames > 0) break;
            return fail(ZELBASE_ERR_FILE_DATA);
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return fail(ZELBASE_ERR_FILE_DATA);
            if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && frames == 0 && !haveGcb &&
                DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                haveGcb = true;
            while (ext != nullptr)
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return fail(ZELBASE_ERR_FILE_DATA);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return fail(ZELBASE_ERR_FILE_DATA);
        ++frames;
        if (frames > 1) {
            if (!SkipImage(gif)) break;  // the first image is complete: keep it
            continue;
        }
        const GifImageDesc& d = gif->Image;
        if (d.Width <= 0 || d.Height <= 0) return fail(ZELBASE_ERR_FILE_DATA);
        const uint32_t width = gif->SWidth > 0 ? static_cast<uint32_t>(gif->SWidth) : static_cast<uint32_t>(d.Left + d.Width);
        const uint32_t height = gif->SHeight > 0 ? static_cast<uint32_t>(gif->SHeight) : static_cast<uint32_t>(d.Top + d.Height);
        const uint16_t code = AllocateDecoded(target, PX_INDEXED, 8, width, height, &b);
        if (code != 0) return fail(code);
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        std::memset(b.ColorMap, 0, ZEL_COLORMAP_BYTES);
        int count = 256;
        if (map != nullptr) {
            count = map->ColorCount < 256 ? map->ColorCount : 256;
            for (int i = 0; i < count; ++i) {
                b.ColorMap[i] = map->Colors[i].Red;
                b.ColorMap[256 + i] = map->Colors[i].Green;
                b.ColorMap[512 + i] = map->Colors[i].Blue;
            }
        } else {
            for (int i = 0; i < 256; ++i) b.ColorMap[i] = b.ColorMap[256 + i] = b.ColorMap[512 + i] = static_cast<uint8_t>(i);
        }
        b.ColorCount = static_cast<int16_t>(count);
        const bool transparent = gcb.TransparentColor >= 0 && gcb.TransparentColor < 256;
        b.TransparentColorIndex = transparent ? static_cast<int16_t>(gcb.TransparentColor) : -1;
        const uint8_t fill = static_cast<uint8_t>(transparent ? gcb.TransparentColor : gif->SBackGroundColor);
        for (int32_t y = 0; y < b.Height; ++y)
            std::memset(b.Data + static_cast<size_t>(y) * b.BytesPerLine, fill, static_cast<size_t>(b.Width));
        line = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(d.Width)));
        if (line == nullptr) return fail(ZELBASE_ERR_MEMORY);
        if (!ReadFirstImage(gif, &b, line)) return fail(ZELBASE_ERR_FILE_DATA);
    }
    if (frames == 0) return fail(ZELBASE_ERR_FILE_DATA);
    zelMemoryFree(line);
    *out = b;
    info->Width = b.Width;
    info->Height = b.Height;
    info->Components = 1;
    info->BitsPerComponent = gif->SColorResolution > 0 ? gif->SColorResolution : 8;
    info->Frames = frames;
    return 0;
}

int WriteOutput(GifFileType* gif, const GifByteType* bytes, int count) {
    return static_cast<ByteSink*>(gif->UserData)->Write(bytes, static_cast<size_t>(count)) ? count : 0;
}

uint16_t EncodeGif(const WorkBitmap& bitmap, int, ByteSink* sink) {
    if (bitmap.Width > 65535 || bitmap.Height > 65535) return ZELBASE_ERR_PARAMETER;
    WorkBitmap p;
    uint16_t code = PaletteImageOf(bitmap, &p);
    if (code != 0) return code;
    const int bits = GifBitSize(p.ColorCount);
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    int error = 0;
    GifFileType* gif = map != nullptr ? EGifOpen(sink, WriteOutput, &error) : nullptr;
    code = gif == nullptr ? ZELBASE_ERR_MEMORY : 0;
    if (gif != nullptr) {
        for (int i = 0; i < map->ColorCount; ++i) {
            const bool used = i < p.ColorCount;
            map->Colors[i].Red = used ? p.ColorMap[i] : 0;
            map->Colors[i].Green = used ? p.ColorMap[256 + i] : 0;
            map->Colors[i].Blue = used ? p.ColorMap[512 + i] : 0;
        }
        EGifSetGifVersion(gif, true);
        bool ok = EGifPutScreenDesc(gif, p.Width, p.Height, 8, 0, map) == GIF_OK;
        const int transparent = bitmap.PixelType == PX_INDEXED ? bitmap.TransparentColorIndex : -1;
        if (ok && transparent >= 0 && transparent < map->ColorCount) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
            gcb.TransparentColor = transparent;
            GifByteType ext[4];
            const size_t length = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), ext) == GIF_OK;
        }
        ok = ok && EGifPutImageDesc(gif, 0, 0, p.Width, p.Height, false, nullptr) == GIF_OK;
        for (int32_t y = 0; ok && y < p.Height; ++y)
            ok = EGifPutLine(gif, p.Data + static_cast<size_t>(StoredRow(p, y)) * p.BytesPerLine, p.Width) == GIF_OK;
        if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
        if (!ok) code = sink->failed() ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_WRITE;
    }
    GifFreeMapObject(map);
    zofFree(&p);
    return code;
}

}  // namespace

const Codec kGifCodec = {ZELBASE_FORMAT_GIF, SniffGif, DecodeGif, EncodeGif};

#else

}  // namespace

const Codec kGifCodec = {ZELBASE_FORMAT_GIF, SniffGif, DecodeUnavailable, EncodeUnavailable};

#endif

}  // namespace zelbase
