// SPDX-License-Identifier: MIT
// Internal interface between zelLoadBitmap / zelSaveBitmap and the PNG and JPEG
// codecs.
#pragma once

#include <cstdint>
#include <cstdio>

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
// WithinMemoryBound with the target's alignment.
bool WithinLoadLimit(uint16_t pixelType, uint16_t bitsPerComponent, uint32_t width, uint32_t height,
                     uint16_t rowAlignment);

// Each decoder reads the file from its start into *out (natural type, the
// target's row order and alignment) and fills info; 0 or a ZELBASE_ERR_* code,
// with nothing left allocated on failure.
uint16_t LoadPng(FILE* file, const LoadTarget& target, WorkBitmap* out, LoadInfo* info);
uint16_t LoadJpeg(FILE* file, const LoadTarget& target, WorkBitmap* out, LoadInfo* info);
uint16_t LoadBmp(FILE* file, const LoadTarget& target, WorkBitmap* out, LoadInfo* info);

// Each encoder writes a readable bitmap to an open file: 0, 5 or 24 (write failure).
uint16_t SavePng(FILE* file, const WorkBitmap& bitmap);
uint16_t SaveJpeg(FILE* file, const WorkBitmap& bitmap, int quality);

// Stored row holding display row y (y counted from the top).
inline int32_t StoredRow(const WorkBitmap& b, int32_t y) {
    return (b.Origin & ZEL_ORIGIN_BOTTOM_UP) ? b.Height - 1 - y : y;
}

}  // namespace zelbase
