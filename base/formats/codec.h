// SPDX-License-Identifier: MIT
// The file codecs of the base library: one source per format in this folder,
// each decoding from and encoding to bytes in memory. zelLoadBitmap and
// zelSaveBitmap (files) and zelLoadBitmapFromMemory and zelSaveBitmapToMemory
// (buffers) all go through the same codec table, so every path is held to the
// same decoder limits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base_internal.h"

namespace zelbase {

// Decoded bitmaps larger than this (pixel buffer of the decoded or of the
// requested type) are refused with code 5 before anything is allocated, so a
// small file cannot claim gigabytes.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 31;

// What the caller asked for: stored row order, row alignment, and whether the
// result must have 8 bits per component (a pixel type was requested).
struct LoadTarget {
    bool bottomUp;
    uint16_t rowAlignment;
    uint16_t pixelType;  // 0: the file's natural type
};

// True when a decoder may allocate this many bytes for one image: at most
// kMaxImageBytes and at most the decoders' memory bound (ZEL_JPEG_MAX_MEMORY,
// by default the lesser of half the physical memory and 4 GiB; see
// common/decoder_limits.h).
bool WithinMemoryBound(uint64_t bytes);

// True when a width x height bitmap of the type at the depth stays within
// WithinMemoryBound with the target's alignment, and so does the bitmap of the
// requested type the load converts it to.
bool WithinLoadLimit(const LoadTarget& target, uint16_t pixelType, uint16_t bitsPerComponent, uint32_t width,
                     uint32_t height);

// Allocates the decoded bitmap after WithinLoadLimit (code 5 when it fails or
// memory runs out): natural type and depth, the target's alignment and row
// order, pixels not cleared (the decoder fills every row; ZeroRowPadding is
// done by the caller of Decode).
uint16_t AllocateDecoded(const LoadTarget& target, uint16_t pixelType, uint16_t bitsPerComponent, uint32_t width,
                         uint32_t height, WorkBitmap* out);

// An encoder's output: bytes in one growing block from zelMemoryAlloc. A
// failed allocation sets `failed` and drops further writes.
class ByteSink {
public:
    ByteSink() = default;
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;
    ~ByteSink() { zelMemoryFree(data_); }
    bool Write(const void* bytes, size_t count) { return WriteAt(size_, bytes, count); }
    // Writes at an offset (an encoder that seeks back, as libtiff does); a gap
    // past the end reads as zeros.
    bool WriteAt(size_t offset, const void* bytes, size_t count);
    bool failed() const { return failed_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // Hands the block over (the caller frees it with zelMemoryFree); null
    // after a failure. An empty output is still a block.
    uint8_t* Release(size_t* size);

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
    bool failed_ = false;
};

// One file format. Decode reads bytes[0 .. size) into *out (natural type, the
// target's row order and alignment) and fills info: 0 or a ZELBASE_ERR_*
// code, with nothing left allocated on failure. Encode writes a readable
// bitmap of at least 1 x 1 pixels: 0, 5 (memory), 16 (a bitmap the format
// cannot hold) or 24.
struct Codec {
    int32_t format;  // ZELBASE_FORMAT_*
    bool (*Sniff)(const uint8_t* bytes, size_t size);
    uint16_t (*Decode)(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info);
    uint16_t (*Encode)(const WorkBitmap& bitmap, int quality, ByteSink* sink);
};

// The codecs of every format, in the order their signatures are tried.
extern const Codec kPngCodec, kJpegCodec, kBmpCodec, kGifCodec, kTiffCodec, kWebpCodec;

// Decode and Encode of a format compiled out of this build (GIF, TIFF and
// WebP on Windows): its files are still recognised, and refused with 25.
uint16_t DecodeUnavailable(const uint8_t*, size_t, const LoadTarget&, WorkBitmap*, LoadInfo*);
uint16_t EncodeUnavailable(const WorkBitmap&, int, ByteSink*);

// The indices and palette of a bitmap for a palette format (GIF): PX_INDEXED
// as it is (max(ColorCount, highest index + 1) entries), PX_GREY of 8 bits as
// its levels with their intensities, PX_BINARY as 0 and 1 with its two
// colour-map entries; 16-bit grey as 256 levels and every colour type by the
// fixed 3-3-2 palette of the PX_INDEXED conversion (alpha dropped). *indexed
// is a new PX_INDEXED bitmap of the same size and origin, its ColorCount the
// palette's length; 0 or 5.
uint16_t PaletteImageOf(const WorkBitmap& bitmap, WorkBitmap* indexed);

// Stored row holding display row y (y counted from the top).
inline int32_t StoredRow(const WorkBitmap& b, int32_t y) {
    return (b.Origin & ZEL_ORIGIN_BOTTOM_UP) ? b.Height - 1 - y : y;
}

}  // namespace zelbase
